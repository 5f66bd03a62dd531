// Turns the score into the finished stereo master: renders each instrument group,
// ducks the sustained parts under the kick, runs the delay and reverb sends, then
// limits and fades the sum.
#pragma once

#include "score.h"
#include "voices.h"

namespace music {

int64_t trackFrames();
int64_t stepToFrame(double step);

struct MixOptions {
    int solo = -1;            // render only this instrument (dry, unlimited) when >= 0
    float ceiling = 0.74f;    // limiter ceiling, linear (about -2.6 dBFS)
    float masterGain = 0.62f; // everything but the kick, before the limiter
};

Stereo renderTrack(const Score& score, const MixOptions& opt);

} // namespace music
