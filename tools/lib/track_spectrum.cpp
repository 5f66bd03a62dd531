/*
 * Fills a window with the SPECTRUM_WINDOW samples before end, zero where they fall outside the
 * track, and passes it to brixComputeSpectrum.
 */
#include "lib/track_spectrum.h"

#include "audio/spectrum.h"

void spectrumEndingAt(const std::vector<float>& mono, long end, float* bins) {
    float window[SPECTRUM_WINDOW];
    for (int i = 0; i < SPECTRUM_WINDOW; i++) {
        long k = end - SPECTRUM_WINDOW + i;
        window[i] = (k >= 0 && k < (long)mono.size()) ? mono[k] : 0.0f;
    }
    brixComputeSpectrum(window, bins);
}
