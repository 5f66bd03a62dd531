// The SDL backend's silent device (--no-sound): no output device needed, and it takes its
// buffers at the pace of real time, so the music clock and the show keep their speed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace {

std::atomic<long long> filledFrames{0};
void countingFill(void*, float* out, int frames) {
    memset(out, 0, sizeof(float) * 2 * (size_t)frames);
    filledFrames += frames;
}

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
    EXPECT_EQ(format.rate, 44100);
    EXPECT_EQ(format.bufferFrames, 1024);
    EXPECT_EQ(format.latencyFrames, 0);

    sysSleep(200);
    EXPECT_EQ(filledFrames.load(), 0) << "a paused device calls no fill";

    double start = sysMilliseconds();
    sysPauseAudio(device, 0);
    sysSleep(600);
    sysLockAudio(device);
    long long frames = filledFrames.load();
    double elapsed = (sysMilliseconds() - start) / 1000.0;
    sysUnlockAudio(device);
    sysCloseAudio(device);
    // Never ahead of the clock by more than the buffer in hand; and actually playing.
    EXPECT_LE(frames, (long long)(elapsed * 44100) + 2 * 1024);
    EXPECT_GE(frames, (long long)(elapsed * 44100 * 0.5));
    EXPECT_STRNE(sysAudioDriverName(), "silent");
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
