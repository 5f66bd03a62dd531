// GL_CLAMP's border drawn by the shader backend's programs (as on WebGL, which has no
// GL_CLAMP) against the GL's own GL_CLAMP, on the driver the tests run on: the same moments
// drawn by the shader backend with the GL's border, with the programs' border, and by the
// fixed backend. Pictures and differences go to build/test-output/clamp/.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/math.h"
#include "core/settings.h"
#include "gl_context.h"
#include "render/gl.h"
#include "render/glext.h"
#include "render/renderer.h"
#include "resources/archive.h"
#include "show_pictures.h"

namespace {

TEST(ClampBorder, ShowMomentsMatchTheRealClamp) {
    if (!brixFindAsset("data/aargh_colors.jpg") || !brixFindAsset("data/treepart.jpg"))
        GTEST_SKIP() << "content not complete";
    // llvmpipe filters GL_CLAMP textures in floating point but, on its fast path, textures
    // clamped to the edge with 8-bit weights: up to 9 levels apart anywhere in a picture
    // once the glow has squared them, whatever the border does. Both through the float path,
    // only the border is compared. Read when the driver starts: the process's first context
    // (ctest runs each test in a process of its own).
    setenv("GALLIVM_PERF", "no_aos_sampling", 1);
    ASSERT_EQ(openShowForPictures(640, 360), "");
    const std::string dir = pictureOutputDir("clamp");

    // 120 s into the music (25 patterns): the tiles over a picture zoomed outwards, whose
    // glow levels are small enough for the border to reach far in; a glowing scene; the
    // opening, where nothing clamped is read near its edge.
    struct Case {
        const char* name;
        float t;
        int n2;
    } cases[] = {
        {"tiles-120s", 25.0f, 0},
        {"tiles-twirlface", 24.0f, 120},
        {"aargh", 10.0f, 0},
        {"opening", 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t seed = randomState;
        ASSERT_TRUE(brixSwitchRenderer(1));
        brixEmulateClampBorder(0);
        std::vector<unsigned char> real = renderShowPicture(c.t, c.n2, seed);
        brixEmulateClampBorder(1);
        std::vector<unsigned char> emulated = renderShowPicture(c.t, c.n2, seed);
        brixSwitchRenderer(0); // the real GL_CLAMP again, whatever the switch says
        std::vector<unsigned char> fixed = renderShowPicture(c.t, c.n2, seed);
        brixEmulateClampBorder(0);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        const PictureDifference d = comparePictures(emulated, real);
        const PictureDifference f = comparePictures(emulated, fixed);
        printf("[ clamp ] %-16s against the GL's border: largest %d, 99.9th percentile %d; "
               "against the fixed backend: largest %d, beyond 4: %ld\n",
               c.name, d.worst, d.p999, f.worst, f.far);
        EXPECT_LE(d.worst, 1);
        // As the backends' own comparison allows.
        EXPECT_LE(f.worst, 6);
        EXPECT_LE(f.far, 50) << f.far << " channels more than 4 levels apart";
        EXPECT_GT(d.lit, 1000) << "the picture is black: nothing compared";
        writePicturePair(dir + c.name, "emulated", emulated, "real", real, d);
        writePicturePair(dir + c.name + "-fixed", "emulated", emulated, "fixed", fixed, f);
    }
}

} // namespace
