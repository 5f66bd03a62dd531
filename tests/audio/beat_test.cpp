// The beat detector: hysteresis between each band's thresholds, strict comparisons.
#include <gtest/gtest.h>

#include <vector>

#include "audio/music.h"

namespace {

// Carries each band's level, beat count and held flag from one brixBeatStep call to the next,
// since the call updates these arrays in place. With every band starting held, a loud first step
// cannot count until a quiet step arms the band.
struct Detector {
    float level[BAND_COUNT] = {};
    int count[BAND_COUNT] = {};
    int held[BAND_COUNT] = {1, 1, 1, 1}; // as at process start

    // One step with band `band` at `value` (all of it in the band's first bin) and every
    // other band silent.
    void step(int band, float value) {
        // Zeroed first, so every other band's bins are silent and its level is zero.
        float bins[SPECTRUM_BINS] = {};
        bins[bandFirstBin[band]] = value;
        brixBeatStep(bins, level, count, held);
    }
};

} // namespace

TEST(BeatDetector, SilenceArmsEveryBandAndCountsNothing) {
    Detector d;
    d.step(0, 0.0f);
    for (int b = 0; b < BAND_COUNT; b++) {
        EXPECT_EQ(d.level[b], 0.0f);
        EXPECT_EQ(d.count[b], 0);
        EXPECT_EQ(d.held[b], 0) << "band " << b;
    }
}

// First case, band 2 (on above 0.8, armed below 0.6): 0.5 arms; 0.9 counts 1 and holds; 0.7 is
// between the thresholds and stays held; 0.9 does not count; 0.5 re-arms; 0.9 counts 2. That
// leaves count 2 and held 1.
TEST(BeatDetector, LevelSequences) {
    struct Case {
        const char* what;
        int band;
        std::vector<float> levels;
        int count;
        int held;
    };
    const Case cases[] = {
        {"counts at the 2nd and 6th, not at the 4th",
         2,
         {0.5f, 0.9f, 0.7f, 0.9f, 0.5f, 0.9f},
         2,
         1},
        {"starts held: a first loud step does not count", 2, {0.9f, 0.9f}, 0, 1},
        {"between the thresholds after a beat: no new beat",
         2,
         {0.5f, 0.9f, 0.7f, 0.65f, 0.79f, 0.9f},
         1,
         1},
        {"exactly the off threshold does not arm", 2, {0.6f, 0.9f}, 0, 1},
        {"exactly the on threshold does not count", 2, {0.5f, 0.8f}, 0, 0},
        {"just above the on threshold counts", 2, {0.5f, 0.8f, 0.81f}, 1, 1},
        {"band 0 uses 2.4 / 1.8", 0, {1.7f, 2.5f, 1.9f, 2.5f, 1.7f, 2.41f}, 2, 1},
        {"band 1 uses 1.6 / 1.0", 1, {0.9f, 1.7f, 1.0f, 1.7f, 0.99f, 1.61f}, 2, 1},
        {"band 3 uses 2.4 / 1.8", 3, {1.79f, 2.4f, 2.41f, 1.8f, 3.0f}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Detector d;
        for (float v : c.levels)
            d.step(c.band, v);
        // The whole value lies in one bin, and a band's level is the sum of its bins, so the level
        // equals the last value exactly.
        EXPECT_EQ(d.level[c.band], c.levels.back());
        EXPECT_EQ(d.count[c.band], c.count);
        EXPECT_EQ(d.held[c.band], c.held);
    }
}

// With 0.25 in every bin, each band's level is its bin count times 0.25: 16, 48, 64 and 384 bins.
// Those multiples of 0.25 are exact in float, so EXPECT_EQ holds.
TEST(BeatDetector, LevelIsTheSumOfTheBandsBins) {
    float bins[SPECTRUM_BINS] = {};
    for (int k = 0; k < SPECTRUM_BINS; k++)
        bins[k] = 0.25f;
    // Left uninitialised: the checks below pass only if brixBeatStep writes every band's level.
    float level[BAND_COUNT];
    int count[BAND_COUNT] = {}, held[BAND_COUNT] = {1, 1, 1, 1};
    brixBeatStep(bins, level, count, held);
    EXPECT_EQ(level[0], 16 * 0.25f);
    EXPECT_EQ(level[1], 48 * 0.25f);
    EXPECT_EQ(level[2], 64 * 0.25f);
    EXPECT_EQ(level[3], 384 * 0.25f);
}
