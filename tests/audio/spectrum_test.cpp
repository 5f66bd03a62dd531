// The spectrum of synthetic signals: the scale, the Hann window's spread and silence.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/spectrum.h"

namespace {

std::vector<float> spectrumOfSine(double bin, float amplitude, double phase) {
    float mono[SPECTRUM_WINDOW];
    for (int i = 0; i < SPECTRUM_WINDOW; i++)
        mono[i] = amplitude * (float)sin(2.0 * M_PI * bin * i / SPECTRUM_WINDOW + phase);
    std::vector<float> bins(SPECTRUM_BINS);
    brixComputeSpectrum(mono, bins.data());
    return bins;
}

// The largest magnitude outside [first, last].
float largestOutside(const std::vector<float>& bins, int first, int last) {
    float m = 0.0f;
    for (int k = 0; k < SPECTRUM_BINS; k++)
        if ((k < first || k > last) && bins[k] > m) m = bins[k];
    return m;
}

} // namespace

TEST(Spectrum, SilenceGivesZeros) {
    float mono[SPECTRUM_WINDOW] = {};
    float bins[SPECTRUM_BINS];
    for (float& b : bins)
        b = -1.0f;
    brixComputeSpectrum(mono, bins);
    for (int k = 0; k < SPECTRUM_BINS; k++)
        ASSERT_EQ(bins[k], 0.0f) << "bin " << k;
}

TEST(Spectrum, SineAtBinCentreFillsItsBinWhateverThePhase) {
    struct Case {
        int bin;
        float amplitude;
        double phase;
    };
    // Bin 1 is left out: its lower neighbour also takes the mirrored negative frequency.
    const Case cases[] = {{2, 1.0f, 0.0},   {32, 1.0f, 1.0},  {200, 1.0f, 2.5},
                          {510, 1.0f, 0.3}, {32, 0.25f, 0.0}, {100, 0.5f, 4.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bin " << c.bin << " amplitude " << c.amplitude);
        std::vector<float> bins = spectrumOfSine(c.bin, c.amplitude, c.phase);
        EXPECT_NEAR(bins[c.bin], c.amplitude, 1e-4);
        // A Hann window puts half the height into each neighbour and nothing further out.
        EXPECT_NEAR(bins[c.bin - 1], 0.5f * c.amplitude, 1e-4);
        EXPECT_NEAR(bins[c.bin + 1], 0.5f * c.amplitude, 1e-4);
        EXPECT_LT(largestOutside(bins, c.bin - 1, c.bin + 1), 1e-4);
    }
}

TEST(Spectrum, SineBetweenBinsSpreadsLikeAHannWindow) {
    // Half a bin off centre the Hann response is sinc(x) / (1 - x^2): 0.8488 at 0.5 bins,
    // 0.1698 at 1.5 bins, and falling fast further out.
    std::vector<float> bins = spectrumOfSine(40.5, 1.0f, 0.7);
    EXPECT_NEAR(bins[40], 0.8488f, 2e-3);
    EXPECT_NEAR(bins[41], 0.8488f, 2e-3);
    EXPECT_NEAR(bins[39], 0.1698f, 2e-3);
    EXPECT_NEAR(bins[42], 0.1698f, 2e-3);
    EXPECT_LT(largestOutside(bins, 37, 44), 0.03f);
}

TEST(Spectrum, MagnitudesAreClampedToOne) {
    std::vector<float> bins = spectrumOfSine(64, 3.0f, 0.0);
    EXPECT_EQ(bins[64], 1.0f);
    EXPECT_EQ(bins[63], 1.0f); // 1.5 before clamping
    EXPECT_LT(largestOutside(bins, 63, 65), 1e-3);
}
