/*
 * Computes the state-variable filter's coefficients and the envelope level of a note from its
 * attack, decay, sustain and release.
 */
#include "dsp.h"

namespace music {

void svfSet(Svf& f, double hz, double q) {
    // Cutoff is kept between 10 Hz and 0.45 of the sample rate, so tan stays finite.
    if (hz > sampleRate * 0.45) hz = sampleRate * 0.45;
    if (hz < 10.0) hz = 10.0;
    f.g = (float)tan(M_PI * hz / sampleRate);
    f.k = (float)(1.0 / q);
    f.a1 = 1.0f / (1.0f + f.g * (f.g + f.k));
    f.a2 = f.g * f.a1;
    f.a3 = f.g * f.a2;
}

float adsrLevel(const Adsr& e, double t, double hold) {
    auto held = [&](double u) -> double {
        if (u < e.attack) return u / e.attack;
        u -= e.attack;
        return e.sustain + (1.0 - e.sustain) * exp(-u / e.decay);
    };
    if (t < 0.0) return 0.0f;
    if (t < hold) return (float)held(t);
    return (float)(held(hold) * exp(-(t - hold) / e.release));
}

} // namespace music
