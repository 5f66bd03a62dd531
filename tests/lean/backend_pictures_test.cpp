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
#include "gl_context.h"
#include "render/gl.h"
#include "render/glext.h"
#include "render/passes.h"
#include "render/renderer.h"
#include "resources/archive.h"
#include "show/timeline.h"
#include "show_pictures.h"

namespace {

struct Size {
    int width, height;
};

class BackendPictures : public ::testing::TestWithParam<Size> {};

TEST_P(BackendPictures, EverySectionMatchesTheFixedPipeline) {
    if (!brixFindAsset("data/aargh_colors.jpg") || !brixFindAsset("data/treepart.jpg"))
        GTEST_SKIP() << "content not complete";
    const Size size = GetParam();
    ASSERT_EQ(openShowForPictures(size.width, size.height), "");

    const std::string dir = pictureOutputDir("backends");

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
        std::vector<unsigned char> shader = renderShowPicture(c.t, c.n2, seed);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        brixSwitchRenderer(0);
        std::vector<unsigned char> fixed = renderShowPicture(c.t, c.n2, seed);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        const PictureDifference d = comparePictures(shader, fixed);
        printf("[ backends ] %-9s %-16s largest %3d  99.9th percentile %d  beyond 4: %ld\n",
               sizeName, c.name, d.worst, d.p999, d.far);
        // As the lean-frame comparison allows: at most a few levels, with a few scattered
        // channels of rounding beyond.
        EXPECT_LE(d.worst, 6);
        EXPECT_LE(d.far, 50) << d.far << " channels more than 4 levels apart";
        EXPECT_GT(d.lit, 1000) << "the picture is black: nothing compared";
        writePicturePair(dir + sizeName + "-" + c.name, "shader", shader, "fixed", fixed, d);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BackendPictures, ::testing::Values(Size{640, 360}, Size{1280, 720}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
