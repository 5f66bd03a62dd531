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
};

// Runs the frame tool on the moments and reads back its report lines.
std::vector<Frame> renderFrames(const std::vector<std::string>& moments) {
    std::string out = ::testing::TempDir() + "scene_luma.png";
    std::string cmd =
        std::string("'") + FRAMEGEN_PROGRAM + "' --luma --size 1280x720 -o '" + out + "'";
    for (const std::string& m : moments)
        cmd += " " + m;
    std::vector<Frame> frames;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return frames;
    char line[256], scene[32];
    while (fgets(line, sizeof line, p)) {
        Frame f;
        float l[4];
        if (sscanf(line, "t=%f N2=%d levels %f %f %f %f scene %31s luma %lf", &f.time, &f.beats2,
                   &l[0], &l[1], &l[2], &l[3], scene, &f.luma) == 8) {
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

} // namespace
