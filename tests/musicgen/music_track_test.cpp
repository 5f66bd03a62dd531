// Checks the generated music the way the show will hear it: format, loudness, and the
// beat detector's response, which decides when the middle scenes change.
#include "score.h"
#include "track_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

namespace {

constexpr double mainFrom = 8.0, mainTo = 27.0; // patterns with the full beat

struct Heard {
    music::DecodedAudio audio;
    std::vector<float> mono;
};

const Heard& heard() {
    static const Heard h = [] {
        Heard x;
        if (music::decodeOgg(MUSIC_FILE, x.audio)) x.mono = music::monoMix(x.audio);
        return x;
    }();
    return h;
}

class MusicTrack : public ::testing::Test {
  protected:
    void SetUp() override {
        if (heard().mono.empty()) FAIL() << "cannot decode " << MUSIC_FILE;
    }
};

TEST_F(MusicTrack, IsStereoAt44100AndAboutThirtyOneAndAHalfPatternsLong) {
    const music::DecodedAudio& a = heard().audio;
    EXPECT_EQ(a.rate, 44100);
    EXPECT_EQ(a.channels, 2);
    double seconds = (double)a.left.size() / a.rate;
    EXPECT_GE(seconds, 150.0);
    EXPECT_LE(seconds, 153.0);
    // It ends in silence rather than being cut off mid-note.
    float tail = 0.0f;
    for (size_t i = a.left.size() - 4410; i < a.left.size(); i++)
        tail = std::max({tail, fabsf(a.left[i]), fabsf(a.right[i])});
    EXPECT_LT(tail, 0.01f);
}

TEST_F(MusicTrack, LoudnessAndPeaksLeaveHeadroom) {
    music::Loudness l;
    ASSERT_TRUE(music::measureLoudness(heard().audio, l));
    EXPECT_GE(l.integratedLufs, -14.0);
    EXPECT_LE(l.integratedLufs, -10.0);
    EXPECT_LT(l.truePeakDbfs, -1.0);
}

// Every pattern of the main part sounds clearly different from the one before: new
// chords, melody, bass figure, drum fill or arrangement. A pattern that repeats the last
// one measures about 2 dB here (humanised velocities and noise voices differ on every
// play), so the floor is twice that.
TEST_F(MusicTrack, AdjacentPatternsDifferClearly) {
    std::vector<double> d = music::adjacentPatternDistances(heard().mono, heard().audio.rate);
    ASSERT_GE(d.size(), (size_t)mainTo);
    for (int p = (int)mainFrom; p + 1 < (int)mainTo; p++)
        EXPECT_GE(d[p], 4.0) << "patterns " << p << " and " << p + 1;
}

// The live frame clock never lines up with the music the same way twice, and the show
// has no frame-rate limit, so the beat behaviour must hold whatever the phase of the
// frames against the beat and whatever the frame rate.
struct FrameClock {
    double fps;
    double phase; // first frame, in frames
};
void PrintTo(const FrameClock& c, std::ostream* os) {
    *os << c.fps << " fps, phase " << c.phase;
}

class MusicBeats : public ::testing::TestWithParam<FrameClock> {
  protected:
    std::vector<music::DetectorFrame> frames;
    void SetUp() override {
        if (heard().mono.empty()) FAIL() << "cannot decode " << MUSIC_FILE;
        const FrameClock& c = GetParam();
        frames = music::runDetector(heard().mono, heard().audio.rate, c.fps, c.phase / c.fps);
    }
    static double patternOf(const music::DetectorFrame& f) {
        return f.seconds / music::patternSeconds;
    }
};

TEST_P(MusicBeats, BandTwoStepsSixToTenTimesPerMainPattern) {
    auto table = music::summarisePatterns(frames);
    ASSERT_GE(table.size(), (size_t)mainTo);
    for (int p = (int)mainFrom; p < (int)mainTo; p++) {
        EXPECT_GE(table[p].beats[2], 6) << "pattern " << p;
        EXPECT_LE(table[p].beats[2], 10) << "pattern " << p;
    }
}

TEST_P(MusicBeats, EveryMiddleSceneShowsForAtLeastTwoPatterns) {
    double longest[4] = {0, 0, 0, 0};
    for (const music::SceneRun& r : music::middleSceneRuns(frames))
        longest[r.scene] = std::max(longest[r.scene], r.toPattern - r.fromPattern);
    for (int s = 0; s < 4; s++)
        EXPECT_GE(longest[s], 2.0) << "scene " << s;
}

TEST_P(MusicBeats, BandZeroCountsEachKickAndNothingElse) {
    // Kick onsets from the score that produced the file: every kick of the track must be
    // counted, and every band-0 beat must belong to a kick.
    std::vector<double> kicks;
    for (const music::Event& e : music::composeScore().events)
        if (e.inst == music::instKick) kicks.push_back(music::stepToSeconds(e.step));
    ASSERT_GT(kicks.size(), 200u);
    // A beat counts in the first frames after an onset; 70 ms allows for the window.
    const double reach = 0.07;
    std::vector<double> beats;
    for (size_t i = 1; i < frames.size(); i++)
        if (frames[i].count[0] != frames[i - 1].count[0]) beats.push_back(frames[i].seconds);
    // Reported as pattern.beat so a failure points straight at the bar to look at.
    auto where = [](double seconds) {
        double p = seconds / music::patternSeconds;
        char buf[32];
        snprintf(buf, sizeof buf, " %d.%05.2f", (int)p, fmod(p, 1.0) * 16.0);
        return std::string(buf);
    };
    std::string missed, extra;
    for (double k : kicks) {
        bool hit = false;
        for (double b : beats)
            hit = hit || (b >= k && b <= k + reach);
        if (!hit) missed += where(k);
    }
    for (double b : beats) {
        bool onKick = false;
        for (double k : kicks)
            onKick = onKick || (b >= k && b <= k + reach);
        if (!onKick) extra += where(b);
    }
    EXPECT_EQ(missed, "") << "kicks without a band-0 beat";
    EXPECT_EQ(extra, "") << "band-0 beats away from any kick";
}

TEST_P(MusicBeats, BandLevelsCoverTheRangesTheScenesUse) {
    size_t mainFrames = 0, low0 = 0, low1 = 0, loud0 = 0, loud1 = 0;
    float max2 = 0.0f, max3 = 0.0f;
    for (const music::DetectorFrame& f : frames) {
        max2 = std::max(max2, f.level[2]);
        max3 = std::max(max3, f.level[3]);
        double p = patternOf(f);
        if (p < mainFrom || p >= mainTo) continue;
        mainFrames++;
        low0 += f.level[0] <= 2.0f;
        low1 += f.level[1] <= 2.0f;
        loud0 += f.level[0] > 1.0f;
        loud1 += f.level[1] > 1.0f;
    }
    // Mostly within 0..2, with loud moments above 1.
    EXPECT_GT(low0, mainFrames * 8 / 10);
    EXPECT_GT(low1, mainFrames * 95 / 100);
    EXPECT_GT(loud0, mainFrames / 20);
    EXPECT_GT(loud1, mainFrames / 100);
    EXPECT_LE(max2, 2.0f);
    EXPECT_LE(max3, 5.0f);
    EXPECT_GT(max3, 2.0f); // the high band is used, not left dark
}

INSTANTIATE_TEST_SUITE_P(FrameClocks, MusicBeats,
                         ::testing::Values(FrameClock{60, 0.0}, FrameClock{60, 0.25},
                                           FrameClock{60, 0.5}, FrameClock{60, 0.75},
                                           FrameClock{30, 0.4}, FrameClock{144, 0.3},
                                           FrameClock{500, 0.0}));

TEST(MusicFile, DecodesWithOggInfoAsVorbisStereo) {
    const std::string tool = OGGINFO_PROGRAM;
    if (tool.empty()) GTEST_SKIP() << "ogginfo not installed";
    std::string cmd = tool + " '" + MUSIC_FILE + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    pclose(p);
    EXPECT_NE(out.find("Vorbis"), std::string::npos) << out;
    EXPECT_NE(out.find("Channels: 2"), std::string::npos) << out;
    EXPECT_NE(out.find("Rate: 44100"), std::string::npos) << out;
    int minutes = 0;
    double seconds = 0.0;
    size_t at = out.find("Playback length: ");
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(sscanf(out.c_str() + at, "Playback length: %dm:%lfs", &minutes, &seconds), 2);
    double total = minutes * 60 + seconds;
    EXPECT_GE(total, 150.0);
    EXPECT_LE(total, 153.0);
}

// A second run of the generator must give the very same bytes as the build did.
TEST(MusicFile, RegeneratingGivesIdenticalBytes) {
    std::string again = ::testing::TempDir() + "piisi_again.ogg";
    std::string cmd = std::string("'") + MUSICGEN_PROGRAM + "' '" + again + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    auto slurp = [](const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    std::string a = slurp(MUSIC_FILE), b = slurp(again);
    remove(again.c_str());
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "sizes " << a.size() << " and " << b.size();
}

} // namespace
