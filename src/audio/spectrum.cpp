/*
 * Turns 1024 mono samples into 512 clamped magnitudes through a Hann window and a real FFT whose
 * plan is built once on first use, and sums those bins into four bands for the levels and the beat
 * detector. Each beat step counts a band at most once per rise and rearms it only after its level
 * drops below the lower threshold.
 */
#include "audio/spectrum.h"

#include <kissfft/kiss_fftr.h>

#include <cmath>

const int bandFirstBin[BAND_COUNT] = {0, 16, 64, 128};
const int bandLastBin[BAND_COUNT] = {15, 63, 127, 511};
const float beatOnThreshold[BAND_COUNT] = {2.4f, 1.6f, 0.8f, 2.4f};
const float beatOffThreshold[BAND_COUNT] = {1.8f, 1.0f, 0.6f, 1.8f};

namespace {

struct SpectrumPlan {
    kiss_fftr_cfg cfg = nullptr;
    float window[SPECTRUM_WINDOW];
    float scale = 0.0f;

    SpectrumPlan() {
        cfg = kiss_fftr_alloc(SPECTRUM_WINDOW, 0, nullptr, nullptr);
        double sum = 0.0;
        for (int i = 0; i < SPECTRUM_WINDOW; i++) {
            // Periodic Hann: a sine at a bin centre lands in that one bin and its two
            // neighbours at half height, independent of its phase.
            double w = 0.5 - 0.5 * cos(2.0 * M_PI * i / SPECTRUM_WINDOW);
            window[i] = (float)w;
            sum += w;
        }
        // A sine of amplitude 1 gives |X[k]| = sum(window) / 2 at its bin.
        scale = (float)(2.0 / sum);
    }
};

const SpectrumPlan& plan() {
    static const SpectrumPlan p;
    return p;
}

} // namespace

void brixComputeSpectrum(const float* mono, float* bins) {
    const SpectrumPlan& p = plan();
    float in[SPECTRUM_WINDOW];
    // The real FFT yields 513 bins; the last, at half the rate, is not used.
    kiss_fft_cpx out[SPECTRUM_WINDOW / 2 + 1];
    for (int i = 0; i < SPECTRUM_WINDOW; i++)
        in[i] = mono[i] * p.window[i];
    kiss_fftr(p.cfg, in, out);
    for (int k = 0; k < SPECTRUM_BINS; k++) {
        float m = sqrtf(out[k].r * out[k].r + out[k].i * out[k].i) * p.scale;
        bins[k] = m > 1.0f ? 1.0f : m;
    }
}

void brixSpectrumEndingAt(const float* mono, long long first, long long count, long long end,
                          float* bins) {
    float window[SPECTRUM_WINDOW];
    for (int i = 0; i < SPECTRUM_WINDOW; i++) {
        // With end 2000 and first 1500, window slot 0 is mono index -524, so the first 524 slots
        // are silence.
        long long k = end - SPECTRUM_WINDOW + i - first;
        window[i] = k >= 0 && k < count ? mono[k] : 0.0f;
    }
    brixComputeSpectrum(window, bins);
}

void brixBandLevels(const float* bins, float* level) {
    for (int b = 0; b < BAND_COUNT; b++) {
        float sum = 0.0f;
        for (int k = bandFirstBin[b]; k <= bandLastBin[b]; k++)
            sum += bins[k];
        level[b] = sum;
    }
}

void brixBeatStep(const float* bins, float* level, int* count, int* held) {
    brixBandLevels(bins, level);
    for (int b = 0; b < BAND_COUNT; b++) {
        if (level[b] > beatOnThreshold[b] && held[b] == 0) {
            count[b]++;
            held[b] = 1;
        }
        // Each on threshold exceeds its off threshold, so a band that has just counted cannot
        // rearm in the same step.
        if (level[b] < beatOffThreshold[b] && held[b] == 1) held[b] = 0;
    }
}
