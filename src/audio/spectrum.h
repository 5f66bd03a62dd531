// The show's view of the music: a 512-bin magnitude spectrum and the four-band beat
// detector that runs on it. Both are pure functions so that the live show, the music
// generator's checks, the tests and offline renderers compute exactly the same values.
#pragma once

enum {
    SPECTRUM_WINDOW = 1024, // mono samples per analysis
    SPECTRUM_BINS = 512,
    BAND_COUNT = 4,
    SPECTRUM_RATE = 44100 // sample frames per second of the music the bins are made for
};

// Magnitudes of a 1024-point FFT with a Hann window over `mono` (1024 samples in
// [-1, 1], oldest first), scaled so that a full-scale sine at a bin centre gives 1.0 in
// that bin, clamped to [0, 1]. Bin k is centred on k * 44100 / 1024 Hz.
void brixComputeSpectrum(const float* mono, float* bins);
// Spectrum of the 1024 frames of a mono signal that end at frame `end` (frames end - 1024
// to end - 1), where `mono` holds its frames first to first + count - 1 and every other
// frame is silence.
void brixSpectrumEndingAt(const float* mono, long long first, long long count, long long end,
                          float* bins);

// Band layout and thresholds of the beat detector.
extern const int bandFirstBin[BAND_COUNT];
extern const int bandLastBin[BAND_COUNT];
extern const float beatOnThreshold[BAND_COUNT];
extern const float beatOffThreshold[BAND_COUNT];

// Each band's level: the sum of its bins in rising bin order, in single precision.
void brixBandLevels(const float* bins, float* level);
// One detector step on one spectrum: sums each band in rising bin order (single
// precision) into level[], then counts a beat on a rise strictly above the on threshold
// of an armed band, and arms a held band that falls strictly below its off threshold.
void brixBeatStep(const float* bins, float* level, int* count, int* held);
