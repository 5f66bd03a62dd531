// The whole frame on a headless context with the real content: GL errors, the random
// draws per frame, and what lands in the picture.
#include <gtest/gtest.h>

#include <cstring>

#include "app/app.h"
#include "audio/music.h"
#include "devtools/overlay.h"
#include "gl_context.h"
#include "render/gl.h"
#include "resources/archive.h"
#include "show/content.h"
#include "show/timeline.h"
#include "core/math.h"

namespace {

bool allAssetsPacked() {
    for (int i = 0; i < showAssetCount; i++)
        if (!brixFindAsset(showAssets[i])) return false;
    return true;
}

// How many generator steps lie between two states (bounded search).
int drawsBetween(uint32_t from, uint32_t to) {
    for (int n = 0; n < 100000; n++) {
        if (from == to) return n;
        from = from * 69069u + 1u;
    }
    return -1;
}

void setLevels(float l0, float l1, float l2, float l3, int n2) {
    bandLevel[0] = l0;
    bandLevel[1] = l1;
    bandLevel[2] = l2;
    bandLevel[3] = l3;
    beatCount[2] = n2;
}

TEST(ShowFrame, EveryScenePlaysWithoutGLErrorsAndDrawsInOrder) {
    if (!allAssetsPacked()) GTEST_SKIP() << "content not complete";
    ASSERT_TRUE(testOpenGL(640, 360));
    testSetAspect(16.0f / 9.0f);
    brixInitOverlay();
    buildShowContent();
    showStarted = 1;
    ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    // Random draws of one frame: the scene's, 2 per tile from pattern 18 (plus 2048 for
    // the tables on the first such frame), then the grain's 2.
    struct Case {
        float t;
        int n2;
        int draws;
    } cases[] = {
        {1.0f, 0, 1 + 2},
        {3.0f, 0, 1 + 2},
        {10.0f, 0, 6 + 2},
        {10.0f, 40, 3 + 2},
        {10.0f, 80, 0 + 2},
        {10.0f, 120, 3 + 2},
        {20.0f, 0, 6 + 2048 + 4096 + 2},
        {24.0f, 40, 3 + 4096 + 2},
        {28.0f, 0, 1 + 4096 + 2},
        {31.0f, 0, 1 + 4096 + 2},
    };
    for (const Case& c : cases) {
        setLevels(1.5f, 1.2f, 0.9f, 2.0f, c.n2);
        uint32_t before = randomState;
        renderShowFrameAt(c.t);
        EXPECT_EQ(drawsBetween(before, randomState), c.draws) << "t=" << c.t << " N2=" << c.n2;
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "t=" << c.t;
    }

    // Silence: no grain, and the picture of the opening is not blank (the head is lit).
    setLevels(0, 0, 0, 0, 0);
    renderShowFrameAt(1.5f);
    std::vector<unsigned char> pixels = testReadPixels(0, 0, 640, 360);
    long sum = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
    EXPECT_GT(sum, 640L * 360 * 3 * 2) << "the opening frame is almost black";
    testWritePng("show_frame_t1.5.png", pixels.data(), 640, 360);
}

} // namespace
