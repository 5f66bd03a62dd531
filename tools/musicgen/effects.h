// Whole-bus effects: a plate-like reverb, a tempo-synced ping-pong delay, the kick's
// ducking envelope and the master limiter. Each works in place on a Stereo bus.
#pragma once

#include "voices.h"

namespace music {

struct ReverbParams {
    float roomSize; // 0..1, longer tails towards 1
    float damping;  // 0..1, darker tails towards 1
    float lowCutHz; // keeps the low end dry so the kick stays tight
    float highCutHz;
};
// Replaces the bus with its fully wet reverb.
void applyReverb(Stereo& bus, const ReverbParams& p);

// Replaces the bus with the wet echoes of a ping-pong delay of `delayFrames`.
void applyPingPong(Stereo& bus, int64_t delayFrames, float feedback, float toneHz);

// Multiplies the bus by `gain` per frame (a side-chain ducking curve, a fade).
void applyGainCurve(Stereo& bus, const std::vector<float>& gain);

// Look-ahead peak limiter: nothing leaves above `ceiling`, including the peaks between
// samples (estimated by 4x interpolation), so that the encoded file keeps its headroom.
// With `reserved`, the room that signal will take when added later is kept free, so it
// passes untouched and only this bus gives way.
void applyLimiter(Stereo& bus, float ceiling, double releaseSeconds,
                  const Stereo* reserved = nullptr);

// Gentle high-pass on a bus (removes DC and sub rumble from pads and effects).
void applyHighPass(Stereo& bus, double hz);

} // namespace music
