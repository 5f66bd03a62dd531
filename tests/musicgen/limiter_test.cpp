#include "effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The master limiter is what keeps the encoded file below full scale; a fault here
// shows up as clipping only on the loudest hits.
TEST(Limiter, HoldsTheCeilingAndLeavesQuietPassagesAlone) {
    const int n = music::sampleRate;
    music::Stereo s = music::makeStereo(n);
    for (int i = 0; i < n; i++) {
        // Quiet sine for the first half, then bursts at twice full scale.
        double t = (double)i / music::sampleRate;
        float a = i < n / 2 ? 0.3f : ((i / 2000) % 2 ? 2.0f : 0.1f);
        s.l[i] = a * (float)sin(2 * M_PI * 997.0 * t);
        s.r[i] = a * (float)sin(2 * M_PI * 1499.0 * t);
    }
    music::Stereo before = s;
    music::applyLimiter(s, 0.75f, 0.05);
    float peak = 0.0f;
    for (int i = 0; i < n; i++)
        peak = std::max({peak, fabsf(s.l[i]), fabsf(s.r[i])});
    EXPECT_LE(peak, 0.75f);
    // Untouched while the signal stays below the ceiling, away from the bursts.
    for (int i = 0; i < n / 2 - 200; i++)
        ASSERT_EQ(s.l[i], before.l[i]) << "frame " << i;
    // The gain comes back up between bursts instead of staying pumped down: the quiet
    // stretch from 28000 to 30000 follows a burst.
    double quietEnergy = 0.0, quietBefore = 0.0;
    for (int i = 29700; i < 29900; i++) {
        quietEnergy += s.l[i] * s.l[i];
        quietBefore += before.l[i] * before.l[i];
    }
    EXPECT_GT(quietEnergy, 0.2 * quietBefore);
}

// The kick is kept out of the limiter and the rest gives way to it: the sum must still
// hold the ceiling, the rest shrinks into the room the kick leaves, and recovers after.
TEST(Limiter, KeepsRoomForAReservedSignal) {
    const int n = music::sampleRate / 2;
    music::Stereo rest = music::makeStereo(n), kick = music::makeStereo(n);
    for (int i = 0; i < n; i++) {
        double t = (double)i / music::sampleRate;
        rest.l[i] = rest.r[i] = 0.5f * (float)sin(2 * M_PI * 440.0 * t);
        // A 60 Hz burst at 0.7 between 0.1 s and 0.2 s.
        if (t >= 0.1 && t < 0.2) kick.l[i] = kick.r[i] = 0.7f * (float)sin(2 * M_PI * 60.0 * t);
    }
    music::applyLimiter(rest, 0.75f, 0.05, &kick);
    float sumPeak = 0.0f, restBefore = 0.0f, restDuring = 0.0f, restAfter = 0.0f;
    for (int i = 0; i < n; i++) {
        sumPeak = std::max({sumPeak, fabsf(rest.l[i] + kick.l[i]), fabsf(rest.r[i] + kick.r[i])});
        double t = (double)i / music::sampleRate;
        if (t < 0.09) restBefore = std::max(restBefore, fabsf(rest.l[i]));
        if (t > 0.12 && t < 0.18) restDuring = std::max(restDuring, fabsf(rest.l[i]));
        if (t > 0.4) restAfter = std::max(restAfter, fabsf(rest.l[i]));
    }
    EXPECT_LE(sumPeak, 0.75f);
    EXPECT_FLOAT_EQ(restBefore, 0.5f);
    EXPECT_LT(restDuring, 0.2f);
    EXPECT_GT(restAfter, 0.45f);
}

} // namespace
