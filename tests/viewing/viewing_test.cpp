// The viewing check: its measures on made-up luma series where the answer is known, its
// handling of bad input, and the show itself recorded over the stretches that strobed.
#include "viewing.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<viewing::FrameMeasure> series(const std::vector<double>& luma) {
    std::vector<viewing::FrameMeasure> f;
    for (double y : luma)
        f.push_back({y, 0.0});
    return f;
}

// `seconds` of frames at `fps` whose luma alternates between `lo` and `hi`, `perSecond`
// full cycles a second (a square wave).
std::vector<double> square(double seconds, double fps, double perSecond, double lo, double hi) {
    std::vector<double> y;
    for (int i = 0; i < (int)std::lround(seconds * fps); i++)
        y.push_back(std::fmod(i / fps * perSecond, 1.0) < 0.5 ? lo : hi);
    return y;
}

TEST(ViewingFlashes, CountsOppositeChangesOfTheLimitSize) {
    struct Case {
        const char* what;
        std::vector<double> luma;
        double fps;
        int mostFlashes;
        bool strobe;
    };
    std::vector<double> fade;
    for (int i = 0; i < 60; i++)
        fade.push_back(4.0 * i); // 0 to 236 over two seconds: one change only
    std::vector<double> grain;
    for (int i = 0; i < 60; i++)
        grain.push_back(100.0 + ((i * 7919) % 23)); // noise below the step
    const Case cases[] = {
        {"steady", std::vector<double>(60, 80.0), 30, 0, false},
        {"slow fade", fade, 30, 0, false},
        {"noise below 25 levels", grain, 30, 0, false},
        {"3 flashes a second", square(3, 30, 3, 5, 100), 30, 3, false},
        {"6.7 flashes a second, 30 fps", square(3, 30, 6.7, 5, 100), 30, 7, true},
        {"6.7 flashes a second, 60 fps", square(3, 60, 6.7, 5, 100), 60, 7, true},
        {"5 a second but only 24 levels", square(3, 30, 5, 40, 64), 30, 0, false},
        {"5 a second, exactly 25 levels", square(3, 30, 5, 40, 65), 30, 5, true},
    };
    for (const Case& c : cases) {
        viewing::Report r = viewing::analyse(series(c.luma), c.fps, 0.0, viewing::Limits{});
        EXPECT_EQ(r.mostFlashes, c.mostFlashes) << c.what;
        EXPECT_EQ(r.flashOk(), !c.strobe) << c.what;
    }
}

TEST(ViewingDarkness, MeasuresNearBlackRunsAndTheLongestInsideTheShow) {
    // 30 fps: dark 0-3 s (the fade-in, outside the checked stretch), bright to 20 s, dark
    // 20-21.5 s, bright, dark 30-30.5 s, bright to 40 s.
    std::vector<double> y;
    auto add = [&](double seconds, double luma) {
        for (int i = 0; i < (int)std::lround(seconds * 30); i++)
            y.push_back(luma);
    };
    add(3, 2);
    add(17, 60);
    add(1.5, 7.9);
    add(8.5, 60);
    add(0.5, 0);
    add(9.5, 8.0); // exactly the limit is not dark
    viewing::Report r = viewing::analyse(series(y), 30, 0.0, viewing::Limits{});
    ASSERT_EQ(r.dark.size(), 3u);
    EXPECT_NEAR(r.darkSeconds, 5.0, 1e-9);
    EXPECT_NEAR(r.longestDarkInside.from, 20.0, 1e-9);
    EXPECT_NEAR(r.longestDarkInside.length(), 1.5, 1e-9);
    EXPECT_FALSE(r.darkOk(viewing::Limits{}));
    // A dark run that starts before the checked stretch counts only from its start.
    viewing::Report late =
        viewing::analyse(series(std::vector<double>(30 * 12, 1.0)), 30, 0.0, viewing::Limits{});
    EXPECT_NEAR(late.longestDarkInside.from, 10.0, 1e-9);
    EXPECT_NEAR(late.longestDarkInside.length(), 2.0, 1e-9);
}

TEST(ViewingSections, MeansFollowMusicTimeAndTextStretchCountsBrightPixels) {
    // One frame a second from 0 to 150 s, the luma equal to the section's number * 10,
    // and 3 % blown out at 20 s only.
    std::vector<viewing::FrameMeasure> f;
    for (int s = 0; s < 150; s++) {
        int section = s < 38.4 ? 1 : s < 86.4 ? 2 : s < 129.6 ? 3 : 4;
        f.push_back({10.0 * section, s == 20 ? 0.03 : 0.001});
    }
    viewing::Report r = viewing::analyse(f, 1.0, 0.0, viewing::Limits{});
    ASSERT_EQ(r.sections.size(), 4u);
    for (int k = 0; k < 4; k++)
        EXPECT_DOUBLE_EQ(r.sections[k].mean, 10.0 * (k + 1)) << r.sections[k].name;
    EXPECT_DOUBLE_EQ(r.worstBright, 0.03);
    EXPECT_DOUBLE_EQ(r.worstBrightAt, 20.0);
    EXPECT_FALSE(r.brightOk(viewing::Limits{}));
    // A recording that starts later: its frames are placed by --from.
    viewing::Report later = viewing::analyse(f, 1.0, 100.0, viewing::Limits{});
    EXPECT_EQ(later.sections[0].frames, 0);
    EXPECT_EQ(later.textFrames, 0);
}

TEST(ViewingFrame, LumaIsRec601AndBrightPixelsCountFromTheLimit) {
    const unsigned char px[] = {255, 255, 255, 0, 0, 0, 255, 0, 0, 250, 250, 250};
    viewing::FrameMeasure m = viewing::measureFrame(px, 2, 2, 3, 250.0);
    EXPECT_NEAR(m.luma, (255.0 + 0.0 + 0.299 * 255 + 250.0) / 4, 1e-9);
    EXPECT_DOUBLE_EQ(m.brightFraction, 0.5);
}

// The program itself.
struct Result {
    int code;
    std::string out, err;
};

std::string outDir(const std::string& name) {
    std::string d = std::string(BRIX_BINARY_DIR) + "/test-output/viewing/" + name;
    fs::create_directories(d);
    return d;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Result run(const std::string& dir, const std::string& command) {
    std::string out = dir + "/out.txt", err = dir + "/err.txt";
    int status = system((command + " >'" + out + "' 2>'" + err + "'").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

TEST(ViewCheck, RefusesBadInputWithAMessage) {
    std::string dir = outDir("bad");
    fs::create_directories(dir + "/empty");
    std::ofstream(dir + "/not-a-video.mp4") << "no video here";
    fs::create_directories(dir + "/broken");
    std::ofstream(dir + "/broken/000000.png") << "no picture";
    const std::string tool = VIEWCHECK_PROGRAM;
    struct Case {
        std::string args;
        int code;
        const char* says;
    } cases[] = {
        {"", 2, "usage"},
        {"--fps 0 " + dir, 2, "usage"},
        {"--from x " + dir, 2, "usage"},
        {dir + "/missing", 2, "does not exist"},
        {dir + "/empty", 2, "no PNG pictures"},
        {dir + "/broken", 2, "cannot read the picture"},
        {dir + "/not-a-video.mp4", 2, "no video"},
    };
    for (const Case& c : cases) {
        Result r = run(dir, tool + " " + c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    }
}

// Records a stretch of the show as small PNG pictures and measures it.
Result recordAndMeasure(const std::string& name, double from, double to, int fps) {
    std::string dir = outDir(name);
    fs::remove_all(dir + "/frames");
    char cmd[1024];
    snprintf(cmd, sizeof cmd, "'%s' --frames '%s/frames' --size 160x90 --fps %d --from %g --to %g",
             SORVEN02_PATH, dir.c_str(), fps, from, to);
    Result rec = run(dir, cmd);
    if (rec.code != 0) return {-1, rec.out, rec.err};
    snprintf(cmd, sizeof cmd, "'%s' --fps %d --from %g --series '%s/series.tsv' '%s/frames'",
             VIEWCHECK_PROGRAM, fps, from, dir.c_str(), dir.c_str());
    return run(dir, cmd);
}

// The second theme once strobed at the hats' 6.7 hits a second under Twirlface's
// backdrop, and the build's light could follow its eighth-note bass.
TEST(ViewCheck, StretchesThatOnceStrobedHaveNoMoreThanThreeFlashesASecond) {
    struct Case {
        const char* name;
        double from, to;
        int fps;
    } cases[] = {
        {"theme30", 99.0, 105.0, 30},
        {"theme60", 110.0, 113.0, 60},
        {"build30", 28.8, 33.6, 30},
    };
    for (const Case& c : cases) {
        Result r = recordAndMeasure(c.name, c.from, c.to, c.fps);
        ASSERT_NE(r.code, -1) << c.name << ": recording failed: " << r.err;
        EXPECT_EQ(r.code, 0) << c.name << ": " << r.err;
        EXPECT_NE(r.out.find("seconds with more than 3 flashes: 0 "), std::string::npos)
            << c.name << ":\n"
            << r.out;
    }
}

} // namespace
