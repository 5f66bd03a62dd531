// The SDL backend's silent device (--no-sound): no output device needed, and it takes its
// buffers at the pace of real time, so the music clock and the show keep their speed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/platform.h"
#include "silent_pace.h"

namespace {

using silentpace::countingFill;

TEST(SilentAudio, PlaysInRealTimeWithoutAnOutputDevice) {
    // An audio driver that does not exist: only the silent device can open.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SysAudioFormat format;
    int error = -1;
    EXPECT_EQ(sysOpenAudio(44100, 1024, countingFill, nullptr, &format, &error), nullptr);
    EXPECT_NE(error, SYS_AUDIO_OK);

    sysSetSilentAudio(1);
    SysAudioDevice* device = sysOpenAudio(44100, 1024, countingFill, nullptr, &format, &error);
    sysSetSilentAudio(0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(error, SYS_AUDIO_OK);
    EXPECT_STREQ(sysAudioDriverName(), "silent");
    silentpace::expectRealTimePace(device, format);
    EXPECT_STRNE(sysAudioDriverName(), "silent");
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
