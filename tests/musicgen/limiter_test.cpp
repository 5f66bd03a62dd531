#include "effects.h"

#include <gtest/gtest.h>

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

} // namespace
