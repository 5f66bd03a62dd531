// The show's spectrum (audio/spectrum.h) at any point of a decoded track, for the tools
// that replay the analysis offline: the music checks, the analysis plots, the frame tool.
#pragma once

#include <vector>

// Spectrum of the SPECTRUM_WINDOW mono samples that end just before sample `end`
// (samples outside the track count as silence).
void spectrumEndingAt(const std::vector<float>& mono, long end, float* bins);
