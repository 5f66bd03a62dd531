// The pace of a platform's silent audio device, one check for every backend: opened with
// 44100 Hz and 1024-frame buffers, it reports no latency; paused, it calls no fill; playing,
// it takes its buffers at the rate of real time, never more than a buffer ahead, also when
// it was held up while paused.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "platform/platform.h"

namespace silentpace {

inline std::atomic<long long> filledFrames{0};

inline void countingFill(void*, float* out, int frames) {
    memset(out, 0, sizeof(float) * 2 * (size_t)frames);
    filledFrames += frames;
}

// Checks an open, paused device made with countingFill, and closes it.
inline void expectRealTimePace(SysAudioDevice* device, const SysAudioFormat& format) {
    EXPECT_EQ(format.rate, 44100);
    EXPECT_EQ(format.bufferFrames, 1024);
    EXPECT_EQ(format.latencyFrames, 0);

    // The device's thread held up across the resume, as on a busy machine: the time it
    // spent paused must not come out as a burst of fills once it runs again.
    sysLockAudio(device);
    sysSleep(200);
    EXPECT_EQ(filledFrames.load(), 0) << "a paused device calls no fill";

    double start = sysMilliseconds();
    sysPauseAudio(device, 0);
    sysUnlockAudio(device);
    sysSleep(600);
    sysLockAudio(device);
    long long frames = filledFrames.load();
    double elapsed = (sysMilliseconds() - start) / 1000.0;
    sysUnlockAudio(device);
    sysCloseAudio(device);
    // Never ahead of the clock by more than the buffer in hand; and actually playing.
    EXPECT_LE(frames, (long long)(elapsed * 44100) + 2 * 1024);
    EXPECT_GE(frames, (long long)(elapsed * 44100 * 0.5));
}

} // namespace silentpace
