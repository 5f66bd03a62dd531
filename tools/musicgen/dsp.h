// Small building blocks of the synthesiser: noise, oscillators, filters, envelopes.
// Everything is plain state records stepped one sample at a time, so a voice is just a
// loop and two renders of the same score give the same samples.
#pragma once

#include <cmath>
#include <cstdint>

#include "lib/random.h"

namespace music {

constexpr int sampleRate = 44100;
constexpr double twoPi = 6.283185307179586;

inline double midiToHz(double note) {
    return 440.0 * pow(2.0, (note - 69.0) / 12.0);
}

// Topology-preserving state-variable filter: stable under fast cutoff sweeps, which the
// plucks and the risers rely on.
struct Svf {
    float ic1 = 0.0f, ic2 = 0.0f;
    float g = 0.0f, k = 1.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
};
struct SvfOut {
    float low, band, high;
};
void svfSet(Svf& f, double hz, double q);
inline SvfOut svfStep(Svf& f, float x) {
    float v3 = x - f.ic2;
    float v1 = f.a1 * f.ic1 + f.a2 * v3;
    float v2 = f.ic2 + f.a2 * f.ic1 + f.a3 * v3;
    f.ic1 = 2.0f * v1 - f.ic1;
    f.ic2 = 2.0f * v2 - f.ic2;
    return {v2, v1, x - f.k * v1 - v2};
}

// One-pole low-pass, for smoothing and gentle tone shaping.
struct OnePole {
    float z = 0.0f, a = 0.0f;
};
inline void onePoleSet(OnePole& f, double hz) {
    f.a = (float)exp(-twoPi * hz / sampleRate);
}
inline float onePoleStep(OnePole& f, float x) {
    f.z = x + f.a * (f.z - x);
    return f.z;
}

// Band-limited sawtooth by polyBLEP: keeps the leads and the bass free of aliasing that
// would otherwise spray energy into the upper bands the show listens to.
struct Saw {
    double phase = 0.0; // [0, 1)
};
inline float polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return (float)(t + t - t * t - 1.0);
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return (float)(t * t + t + t + 1.0);
    }
    return 0.0f;
}
inline float sawStep(Saw& o, double hz) {
    double dt = hz / sampleRate;
    float y = (float)(2.0 * o.phase - 1.0) - polyBlep(o.phase, dt);
    o.phase += dt;
    if (o.phase >= 1.0) o.phase -= 1.0;
    return y;
}
inline float squareStep(Saw& o, double hz) {
    double dt = hz / sampleRate;
    double p2 = o.phase + 0.5;
    if (p2 >= 1.0) p2 -= 1.0;
    float y = (o.phase < 0.5 ? 1.0f : -1.0f) + polyBlep(o.phase, dt) - polyBlep(p2, dt);
    o.phase += dt;
    if (o.phase >= 1.0) o.phase -= 1.0;
    return y;
}

// Attack-decay-sustain-release level at time t (seconds) for a note held `hold` seconds.
struct Adsr {
    float attack, decay, sustain, release;
};
float adsrLevel(const Adsr& e, double t, double hold);
// Seconds after note-off until the envelope is inaudible.
inline double adsrTail(const Adsr& e) {
    return e.release * 5.0;
}

inline float softClip(float x) {
    return tanhf(x);
}

} // namespace music
