// The lean pass sequence (chain composed through the combiners, direct compose and capture
// from the letterbox, limited clears) against the literal one, frame by frame over every
// section of the show, at the dialog's default: 640 x 480, 4:3, 4x multisampling. Both
// pictures and an amplified difference go to build/test-output/lean/.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "audio/music.h"
#include "core/math.h"
#include "core/settings.h"
#include "devtools/overlay.h"
#include "gl_context.h"
#include "render/gl.h"
#include "render/glext.h"
#include "render/passes.h"
#include "resources/archive.h"
#include "show/content.h"
#include "show/timeline.h"
#include "show_pictures.h"

namespace {

std::vector<unsigned char> renderFrame(float t, int n2, int lean, uint32_t seed) {
    brixLeanPasses = lean;
    return renderShowPicture(t, n2, seed);
}

TEST(LeanFrame, EverySectionMatchesTheLiteralPassSequence) {
    if (!brixFindAsset("data/aargh_colors.jpg") || !brixFindAsset("data/treepart.jpg"))
        GTEST_SKIP() << "content not complete";
    // Its own process (its own test program): the context has the dialog's pixel format.
    ASSERT_TRUE(brixOpenHeadless(640, 480, 4.0f / 3.0f, 4));
    brixInitOverlay();
    buildShowContent();
    showStarted = 1;
    // The tile tables take their random numbers on the first tile frame: not in a pair.
    renderFrame(20.0f, 0, 1, randomState);
    ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    const std::string dir = pictureOutputDir("lean");

    struct Case {
        const char* name;
        float t;
        int n2;
    } cases[] = {
        {"opening", 1.0f, 0},          {"logo", 3.0f, 0},
        {"credits", 5.0f, 0},          {"aargh", 10.0f, 0},
        {"treehand", 10.0f, 40},       {"woodhead", 10.0f, 80},
        {"twirlface", 10.0f, 120},     {"tiles-start", 18.5f, 0},
        {"tiles-aargh", 24.0f, 0},     {"tiles-treehand", 24.0f, 40},
        {"tiles-woodhead", 24.0f, 80}, {"tiles-twirlface", 24.0f, 120},
        {"closing", 29.0f, 0},
    };
    // Straight into textures where the driver has framebuffer objects, and the copies that
    // drivers without them get, each against the literal sequence.
    struct Mode {
        const char* name;
        int forceCopies;
    } modes[] = {{"fbo", 0}, {"copies", 1}};
    if (!brixRenderToTextureAvailable())
        ADD_FAILURE() << "no framebuffer objects here: only the copies are compared";
    std::vector<uint32_t> seeds;
    for (const Mode& m : modes)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(m.name) + " " + c.name);
            if (!m.forceCopies && !brixRenderToTextureAvailable()) continue;
            brixForceCopies = m.forceCopies;
            // Both modes draw a case from the same seed: the one it met in the first mode.
            size_t index = &c - cases;
            if (seeds.size() <= index) seeds.push_back(randomState);
            uint32_t seed = seeds[index];
            std::vector<unsigned char> lean = renderFrame(c.t, c.n2, 1, seed);
            brixForceCopies = 0;
            std::vector<unsigned char> literal = renderFrame(c.t, c.n2, 0, seed);
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
            const PictureDifference d = comparePictures(lean, literal);
            // The two sequences round differently in the glow chain: a level or two as a
            // rule, and on bright pictures a few scattered channels one level more.
            EXPECT_LE(d.worst, 6);
            EXPECT_LE(d.far, 50) << d.far << " channels more than 4 levels apart";
            EXPECT_GT(d.lit, 10000) << "the picture is black: nothing compared";
            writePicturePair(dir + m.name + "-" + c.name, "lean", lean, "literal", literal, d);
        }
    brixLeanPasses = 1;
}

} // namespace
