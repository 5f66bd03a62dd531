// The shader backend's fused passes (a glow level in one pass, the compose with the grain
// in one pass) against the same backend drawing those passes one by one. The fused
// programs round every intermediate result as the colour buffer would have, so on the
// driver the tests run on the two agree to a level; anything more is a fault in that
// emulation, which the comparison with the fixed backend would only show amplified.
// (On llvmpipe they are identical.) The compose's resampled glow sum is checked against
// the bound its interpolation keeps.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/math.h"
#include "gl_context.h"
#include "core/settings.h"
#include "render/gl.h"
#include "render/glext.h"
#include "render/passes.h"
#include "render/renderer.h"
#include "resources/archive.h"
#include "show_pictures.h"

namespace {

TEST(FusedPasses, SamePictureAsThePassesOneByOne) {
    if (!brixFindAsset("data/aargh_colors.jpg") || !brixFindAsset("data/treepart.jpg"))
        GTEST_SKIP() << "content not complete";
    ASSERT_EQ(openShowForPictures(640, 360), "");
    const std::string dir = pictureOutputDir("fused");

    // A scene with a bright glow (the squaring rounds most), a dark one, the opening with
    // its stronger grain, and the tile field, whose compose goes into a texture.
    struct Case {
        const char* name;
        float t;
        int n2;
    } cases[] = {
        {"opening", 1.0f, 0},
        {"aargh", 10.0f, 0},
        {"woodhead", 10.0f, 80},
        {"aargh-late", 13.3f, 0},
        {"tiles-twirlface", 24.0f, 120},
    };
    // Exact: every level read at every pixel, which the passes match to a level. Resampled:
    // the levels after the first summed at a quarter of the picture and read back, which
    // moves a pixel by a step or two where a level's bilinear ramp bends, and by no more at
    // the picture's edges (where a careless sum puts half the border in).
    struct Mode {
        const char* name;
        int resample, worst, p999;
    } modes[] = {{"exact", 0, 1, 1}, {"resampled", 1, 3, 2}};
    for (const Mode& m : modes)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(m.name) + " " + c.name);
            uint32_t seed = randomState;
            brixResampleGlowSum = m.resample;
            brixFusePasses = 1;
            std::vector<unsigned char> fused = renderShowPicture(c.t, c.n2, seed);
            brixFusePasses = 0;
            std::vector<unsigned char> passes = renderShowPicture(c.t, c.n2, seed);
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
            const PictureDifference d = comparePictures(fused, passes);
            printf("[ fused ] %-9s %-16s largest %3d  99.9th percentile %d\n", m.name, c.name,
                   d.worst, d.p999);
            EXPECT_LE(d.worst, m.worst);
            EXPECT_LE(d.p999, m.p999);
            EXPECT_GT(d.lit, 1000) << "the picture is black: nothing compared";
            writePicturePair(dir + m.name + "-" + c.name, "fused", fused, "passes", passes, d);
        }
    brixFusePasses = 1;
    brixResampleGlowSum = 1;
}

} // namespace
