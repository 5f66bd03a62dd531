// The analysis clock: beat counts follow the music, not the frame rate. The real music,
// decoded once, is replayed offline through the live show's analysis at several frame
// rates; the counts and the order of the middle scenes must not depend on the rate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/music.h"
#include "audio/reader.h"
#include "resources/archive.h"
#include "show/scenes.h"
#include "show/timeline.h"

namespace {

struct Music {
    void* data = nullptr;
    int size = 0;
    std::vector<float> mono;
};

const Music& music() {
    static Music m = [] {
        Music r;
        r.data = brixLoadFile("data/piisi.ogg");
        r.size = brixFileSize("data/piisi.ogg");
        MusicReader* reader = brixReaderOpen(r.data, r.size);
        if (!reader) return r;
        std::vector<float> stereo(2 * (size_t)brixReaderLength(reader));
        brixReaderRead(reader, 0, stereo.data(), (int)(stereo.size() / 2));
        brixReaderClose(reader);
        r.mono.resize(stereo.size() / 2);
        for (size_t i = 0; i < r.mono.size(); i++)
            r.mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
        return r;
    }();
    return m;
}

void monoSpectrum(void* mono, long long end, float* bins) {
    const std::vector<float>& m = *(const std::vector<float>*)mono;
    brixSpectrumEndingAt(m.data(), 0, (long long)m.size(), end, bins);
}

void freshAnalysis() {
    brixResetSpectrumAnalysis();
    for (int b = 0; b < BAND_COUNT; b++)
        beatHeld[b] = 1;
}

const char* sceneName(SceneFunction s) {
    return s == sceneAargh       ? "Aargh"
           : s == sceneTreehand  ? "Treehand"
           : s == sceneWoodhead  ? "Woodhead"
           : s == sceneTwirlface ? "Twirlface"
                                 : "Twisthead";
}

// A source that remembers which windows it was asked for.
struct Recorded {
    std::vector<long long> ends;
};

void recordEnd(void* r, long long end, float* bins) {
    ((Recorded*)r)->ends.push_back(end);
    memset(bins, 0, sizeof(float) * SPECTRUM_BINS);
}

} // namespace

TEST(AnalysisClock, TicksBetweenFramesAndRestartsAfterASeek) {
    const long long T = ANALYSIS_TICK_FRAMES;
    ASSERT_EQ(T, 735);
    struct Step {
        bool restart; // brixRestartAnalysisClock before this frame
        long long position;
        std::vector<long long> ticks; // windows the detector steps on, in order
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"from the start: tick 0, then every tick up to and including the position",
         {{false, 0, {0}},
          {false, 734, {}},
          {false, T, {T}},
          {false, 4 * T + 1, {2 * T, 3 * T, 4 * T}}}},
        {"a held frame ticks nothing", {{false, 0, {0}}, {false, 0, {}}, {false, 10, {}}}},
        {"a slow first frame catches up from the start", {{false, 3 * T - 1, {0, T, 2 * T}}}},
        {"after a seek ahead: from the first tick after the new position",
         {{false, 0, {0}}, {true, 100 * T, {}}, {false, 101 * T + 5, {101 * T}}}},
        {"after a seek onto a tick, that tick is not run again",
         {{false, 2 * T, {0, T, 2 * T}}, {true, 2 * T, {}}, {false, 3 * T, {3 * T}}}},
        {"a position behind the last one (a loop starting over) restarts too",
         {{false, 10 * T, {0, T, 2 * T, 3 * T, 4 * T, 5 * T, 6 * T, 7 * T, 8 * T, 9 * T, 10 * T}},
          {false, 5, {}},
          {false, T, {T}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshAnalysis();
        for (const Step& s : c.steps) {
            if (s.restart) brixRestartAnalysisClock();
            Recorded r;
            brixAnalyzeAt(s.position, recordEnd, &r);
            // The frame's own position comes last, for the levels it draws with.
            ASSERT_FALSE(r.ends.empty());
            EXPECT_EQ(r.ends.back(), s.position);
            r.ends.pop_back();
            EXPECT_EQ(r.ends, s.ticks) << "frame at " << s.position;
        }
    }
}

TEST(AnalysisClock, ReaderDecodesTheSameWhereverItIsAsked) {
    const Music& m = music();
    ASSERT_FALSE(m.mono.empty());
    MusicReader* reader = brixReaderOpen(m.data, m.size);
    ASSERT_NE(reader, nullptr);
    const long long n = (long long)m.mono.size();
    // In order, then backwards, far ahead, across the start and the end of the music.
    const long long ends[] = {5000,       5735,    300000, 299000,  1000,     1023, 44100 * 100,
                              44100 * 40, n - 100, n,      n + 500, n + 5000, 0,    2048};
    for (long long end : ends) {
        float got[SPECTRUM_BINS], want[SPECTRUM_BINS];
        brixReaderSpectrumAt(reader, end, got);
        brixSpectrumEndingAt(m.mono.data(), 0, n, end, want);
        EXPECT_EQ(memcmp(got, want, sizeof got), 0) << "window ending at " << end;
    }
    // Stereo reads from any point match the whole decode, silence outside the music.
    const long long froms[] = {44100 * 40, 123, -50, n - 10};
    for (long long from : froms) {
        std::vector<float> stereo(2 * 64);
        brixReaderRead(reader, from, stereo.data(), 64);
        for (int i = 0; i < 64; i++) {
            long long f = from + i;
            float want = f >= 0 && f < n ? m.mono[(size_t)f] : 0.0f;
            EXPECT_FLOAT_EQ(0.5f * (stereo[2 * i] + stereo[2 * i + 1]), want) << "frame " << f;
        }
    }
    brixReaderClose(reader);
}

TEST(AnalysisClock, BeatCountsAndScenesAreTheSameAtEveryFrameRate) {
    const Music& m = music();
    ASSERT_FALSE(m.mono.empty());
    const long long length = (long long)m.mono.size();
    void* mono = (void*)&m.mono;

    // The reference: band 2's count after each tick, stepping the detector tick by tick.
    std::vector<int> countAfterTick;
    {
        float bins[SPECTRUM_BINS], level[BAND_COUNT];
        int count[BAND_COUNT] = {}, held[BAND_COUNT] = {1, 1, 1, 1};
        for (long long tick = 0; tick * ANALYSIS_TICK_FRAMES <= length; tick++) {
            monoSpectrum(mono, tick * ANALYSIS_TICK_FRAMES, bins);
            brixBeatStep(bins, level, count, held);
            countAfterTick.push_back(count[2]);
        }
    }

    const long long patternFrames = 211680; // 4.8 s
    std::vector<int> atPatternAt60;
    long long lastPosition = 0;
    const int rates[] = {60, 5, 24, 30, 144, 500};
    for (int fps : rates) {
        SCOPED_TRACE(testing::Message() << fps << " frames a second");
        freshAnalysis();
        std::vector<int> atPattern;
        std::vector<std::string> scenes;
        int mismatches = 0;
        for (long long i = 0;; i++) {
            long long position = i * 44100 / fps;
            if (position > length) break;
            brixAnalyzeAt(position, monoSpectrum, mono);
            lastPosition = position;
            int want = countAfterTick[(size_t)(position / ANALYSIS_TICK_FRAMES)];
            if (beatCount[2] != want && mismatches++ < 5)
                ADD_FAILURE() << "frame at " << position << ": N2 " << beatCount[2]
                              << ", the music says " << want;
            if (position % patternFrames == 0) atPattern.push_back(beatCount[2]);
            float t = (float)(position / 211680.0), local;
            if (t >= 8.0f && t < 27.0f) {
                std::string s = sceneName(showSceneAt(t, beatCount[2], &local));
                if (scenes.empty() || scenes.back() != s) scenes.push_back(s);
            }
        }
        EXPECT_EQ(mismatches, 0);
        // The pattern boundaries this rate lands on (24 and 144 land on every 5th) show
        // the counts 60 frames a second show there.
        if (fps == 60) atPatternAt60 = atPattern;
        int every = fps == 24 || fps == 144 ? 5 : 1;
        ASSERT_EQ(atPattern.size(), (atPatternAt60.size() + every - 1) / every);
        for (size_t k = 0; k < atPattern.size(); k++)
            EXPECT_EQ(atPattern[k], atPatternAt60[k * every]) << "pattern " << k * every;
        const std::vector<std::string> order = {"Aargh", "Treehand", "Woodhead", "Twirlface"};
        ASSERT_GE(scenes.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(scenes.begin(), scenes.begin() + 4), order);
    }

    // The levels a frame draws with are those of its own moment.
    float bins[SPECTRUM_BINS], level[BAND_COUNT];
    monoSpectrum(mono, lastPosition, bins);
    brixBandLevels(bins, level);
    for (int b = 0; b < BAND_COUNT; b++)
        EXPECT_EQ(bandLevel[b], level[b]);
}
