// The picture is the contract between the backends: every section of the show at several
// moments, at 640 x 360 and 1280 x 720, drawn by the fixed-function backend and by the
// shader backend from the same content, compared channel by channel. The pictures and
// their amplified differences go to build/test-output/backends/.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/music.h"
#include "core/math.h"
#include "core/settings.h"
#include "devtools/overlay.h"
#include "gl_context.h"
#include "render/gl.h"
#include "render/glext.h"
#include "render/passes.h"
#include "render/renderer.h"
#include "resources/archive.h"
#include "show/content.h"
#include "show/timeline.h"

namespace {

struct Size {
    int width, height;
};

class BackendPictures : public ::testing::TestWithParam<Size> {};

std::vector<unsigned char> renderFrame(float t, int n2, uint32_t seed) {
    bandLevel[0] = 1.5f;
    bandLevel[1] = 1.2f;
    bandLevel[2] = 0.9f;
    bandLevel[3] = 2.0f;
    beatCount[2] = n2;
    randomState = seed; // the same grain and jitter both ways
    renderShowFrameAt(t);
    return testReadPixels(0, 0, screenWidth, screenHeight);
}

TEST_P(BackendPictures, EverySectionMatchesTheFixedPipeline) {
    if (!brixFindAsset("data/aargh_colors.jpg") || !brixFindAsset("data/treepart.jpg"))
        GTEST_SKIP() << "content not complete";
    const Size size = GetParam();
    // The content is made under the shader backend, which both backends can draw.
    brixRequestRenderer(BRIX_RENDERER_SHADER);
    ASSERT_TRUE(brixOpenHeadless(size.width, size.height, 16.0f / 9.0f));
    ASSERT_TRUE(brixShaderRendererActive()) << brixRendererFallbackReason();
    brixInitOverlay();
    buildShowContent();
    showStarted = 1;
    // The tile tables take their random numbers on the first tile frame: not in a pair.
    renderFrame(20.0f, 0, randomState);
    ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    std::string dir = std::string(BRIX_BINARY_DIR) + "/test-output";
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "/backends").c_str(), 0755);

    struct Case {
        const char* name;
        float t;
        int n2;
    } cases[] = {
        {"opening", 1.0f, 0},
        {"opening-late", 2.2f, 0},
        {"logo", 3.0f, 0},
        {"credits", 5.0f, 0},
        {"aargh", 10.0f, 0},
        {"treehand", 10.0f, 40},
        {"woodhead", 10.0f, 80},
        {"twirlface", 10.0f, 120},
        {"aargh-late", 13.3f, 0},
        {"woodhead-late", 14.6f, 80},
        {"tiles-start", 18.5f, 0},
        {"tiles-aargh", 24.0f, 0},
        {"tiles-treehand", 24.0f, 40},
        {"tiles-woodhead", 24.0f, 80},
        {"tiles-twirlface", 24.0f, 120},
        {"closing", 29.0f, 0},
        {"closing-fog", 29.7f, 0},
    };
    char sizeName[32];
    snprintf(sizeName, sizeof sizeName, "%dx%d", size.width, size.height);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(sizeName) + " " + c.name);
        uint32_t seed = randomState;
        ASSERT_TRUE(brixSwitchRenderer(1));
        std::vector<unsigned char> shader = renderFrame(c.t, c.n2, seed);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        brixSwitchRenderer(0);
        std::vector<unsigned char> fixed = renderFrame(c.t, c.n2, seed);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        std::vector<int> histogram(256, 0);
        long lit = 0, compared = 0;
        std::vector<unsigned char> diff(fixed.size());
        for (size_t i = 0; i < fixed.size(); i++) {
            if ((i & 3) == 3) {
                diff[i] = 255;
                continue;
            }
            int d = std::abs((int)shader[i] - (int)fixed[i]);
            histogram[d]++;
            compared++;
            if (fixed[i] > 8) lit++;
            diff[i] = (unsigned char)std::min(255, d * 32);
        }
        int worst = 0, p999 = 0;
        long below = 0;
        for (int d = 0; d < 256; d++) {
            if (histogram[d]) worst = d;
            below += histogram[d];
            if (below < compared - compared / 1000) p999 = d + 1;
        }
        long far = 0;
        for (int d = 5; d < 256; d++)
            far += histogram[d];
        printf("[ backends ] %-9s %-16s largest %3d  99.9th percentile %d  beyond 4: %ld\n",
               sizeName, c.name, worst, std::min(p999, worst), far);
        // As the lean-frame comparison allows: at most a few levels, with a few scattered
        // channels of rounding beyond.
        EXPECT_LE(worst, 6);
        EXPECT_LE(far, 50) << far << " channels more than 4 levels apart";
        EXPECT_GT(lit, 1000) << "the picture is black: nothing compared";
        for (size_t i = 3; i < fixed.size(); i += 4)
            shader[i] = fixed[i] = 255;
        std::string base = dir + "/backends/" + sizeName + "-" + c.name;
        testWritePng(base + "-fixed.png", fixed.data(), screenWidth, screenHeight);
        testWritePng(base + "-shader.png", shader.data(), screenWidth, screenHeight);
        testWritePng(base + "-diff32.png", diff.data(), screenWidth, screenHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BackendPictures, ::testing::Values(Size{640, 360}, Size{1280, 720}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
