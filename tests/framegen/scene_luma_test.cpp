// How bright the middle scenes read: mean luma (0-255) of the frames the frame tool
// renders, with the band levels taken from the music and the band-2 beat count set to
// the value that selects each scene. Prints the table and holds each scene to the level
// at which its subject reads at a glance.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Frame {
    float time;
    int beats2;
    std::string scene;
    double luma;
    double white; // fraction of the picture at luma 250 or above
};

// Runs the frame tool on the moments and reads back its report lines.
std::vector<Frame> renderFrames(const std::vector<std::string>& moments,
                                const char* size = "1280x720") {
    std::string out = ::testing::TempDir() + "scene_luma.png";
    std::string cmd =
        std::string("'") + FRAMEGEN_PROGRAM + "' --luma --size " + size + " -o '" + out + "'";
    for (const std::string& m : moments)
        cmd += " " + m;
    std::vector<Frame> frames;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return frames;
    char line[256], scene[32];
    while (fgets(line, sizeof line, p)) {
        Frame f;
        float l[4];
        f.white = -1.0;
        if (sscanf(line, "t=%f N2=%d levels %f %f %f %f scene %31s luma %lf white %lf", &f.time,
                   &f.beats2, &l[0], &l[1], &l[2], &l[3], scene, &f.luma, &f.white) >= 8) {
            f.scene = scene;
            frames.push_back(f);
        }
    }
    pclose(p);
    remove(out.c_str());
    return frames;
}

TEST(SceneLuma, EveryMiddleSceneReadsAtAGlance) {
    const float patterns[4] = {10.25f, 12.75f, 15.25f, 17.25f};
    const char* const scenes[4] = {"Aargh", "Treehand", "Woodhead", "Twirlface"};
    // The darkest scene mean that still reads; Aargh keeps what it had before the
    // second content pass.
    const double aim[4] = {57.9, 4.0, 20.0, 20.0};
    const float tilePatterns[3] = {22.5f, 24.5f, 26.5f};
    std::vector<std::string> moments;
    for (int s = 0; s < 4; s++)
        for (float t : patterns)
            moments.push_back(std::to_string(t) + ":" + std::to_string(40 * s));
    for (float t : tilePatterns)
        moments.push_back(std::to_string(t) + ":40");
    std::vector<Frame> frames = renderFrames(moments);
    ASSERT_EQ(frames.size(), moments.size()) << "the frame tool did not report every frame";

    printf("mean luma (0-255) at 1280x720\n%-10s   N2", "scene");
    for (float t : patterns)
        printf(" %7.2f", t);
    printf("    mean\n");
    for (int s = 0; s < 4; s++) {
        double sum = 0.0;
        printf("%-10s %4d", scenes[s], 40 * s);
        for (int k = 0; k < 4; k++) {
            const Frame& f = frames[4 * s + k];
            EXPECT_EQ(f.scene, scenes[s]) << "at " << f.time;
            printf(" %7.1f", f.luma);
            sum += f.luma;
        }
        printf(" %7.1f\n", sum / 4);
        EXPECT_GE(sum / 4, aim[s]) << scenes[s];
    }
    double sum = 0.0;
    printf("%-10s %4d", "tiles", 40);
    for (int k = 0; k < 3; k++) {
        const Frame& f = frames[16 + k];
        EXPECT_EQ(f.scene, "Treehand") << "at " << f.time;
        printf(" %5.2f:%4.1f", f.time, f.luma);
        sum += f.luma;
    }
    printf("   mean %5.1f  (Treehand under the tile field)\n", sum / 3);
    EXPECT_GE(sum / 3, 4.0) << "Treehand under the tile field";
}

// The opening's and the closing's head where the camera stands back at the edge of its
// black fog (about 1.5 from the head, the fog's end): pattern 1 before the logo, and 28
// to 29 before the closing backs away. There the head has to stay a dim face, not sink
// into the black it sank to when it was lit from the side (frame means of 5 and below).
TEST(SceneLuma, HeadReadsAtTheEdgeOfTheFog) {
    const std::vector<std::string> moments = {"1.25", "1.5", "1.9", "28.25", "28.5", "28.9"};
    std::vector<Frame> frames = renderFrames(moments, "320x180");
    ASSERT_EQ(frames.size(), moments.size()) << "the frame tool did not report every frame";
    double sum = 0.0;
    for (const Frame& f : frames) {
        printf("t=%6.2f luma %5.1f\n", f.time, f.luma);
        EXPECT_EQ(f.scene, "Twisthead") << "at " << f.time;
        EXPECT_GE(f.luma, 5.0) << "the head sinks into black at pattern " << f.time;
        sum += f.luma;
    }
    EXPECT_GE(sum / frames.size(), 6.0) << "the head at the edge of the fog, on average";
}

// The logo and the credits on the claps, where band 2 drives them to their full opacity
// and band 1 turns the light to the head's front in a close-up: the picture under the
// letters must not blow out to white (a viewer cannot read text over white). The claps
// fall on step 14 of every bar, 0.219 of a pattern after the bar.
TEST(SceneLuma, LogoAndCreditsStayReadableOnTheClaps) {
    std::vector<std::string> moments;
    for (int bar = 8; bar < 24; bar++)
        for (float after : {0.0f, 0.007f})
            moments.push_back(std::to_string(bar * 0.25f + 0.222f + after));
    std::vector<Frame> frames = renderFrames(moments, "320x180");
    ASSERT_EQ(frames.size(), moments.size()) << "the frame tool did not report every frame";
    for (const Frame& f : frames) {
        ASSERT_GE(f.white, 0.0) << "the frame tool did not report the blown-out fraction";
        EXPECT_LE(f.white, 0.02) << "blown out to white at pattern " << f.time;
    }
}

} // namespace
