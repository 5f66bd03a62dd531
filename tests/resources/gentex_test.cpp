/*
 * Tests the generated textures: random noise, solid colours, the screen texture and the halving
 * render-target chain, plus the texture format chosen from the framebuffer's bits. The fixture
 * saves screenWidth, screenHeight and the aspect ratio after the base GL setup and restores them
 * in TearDown, so setScreen can change them freely within a test. Expectations read back texel
 * data and mip levels with readTexture, and also check loadingStep, unitFlags and the scale
 * fields.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/settings.h"
#include "fixtures.h"
#include "gl_context.h"
#include "render/frame.h"
#include "render/texunit.h"
#include "resources/gentex.h"
#include "resources/loading.h"
#include "core/math.h"

namespace {

// Screen globals changed by a test come back afterwards.
class GentexTest : public GLTest {
  protected:
    void SetUp() override {
        GLTest::SetUp();
        savedWidth = screenWidth, savedHeight = screenHeight, savedRatio = aspectRatio;
    }
    void TearDown() override {
        screenWidth = savedWidth, screenHeight = savedHeight;
        testSetAspect(savedRatio);
    }
    // The aspect goes through testSetAspect rather than direct assignment, and TearDown uses the
    // same call to restore it.
    void setScreen(int width, int height, float ratio) {
        screenWidth = width, screenHeight = height;
        testSetAspect(ratio);
    }
    int savedWidth = 0, savedHeight = 0;
    float savedRatio = 0;
};

TEST_F(GentexTest, NoiseFollowsTheRandomSequence) {
    randomState = 0;
    int before = loadingStep;
    // A 256 x 256 texture with values from 0 up to but excluding 128; the test expects the same
    // value in R, G and B of each texel and opaque alpha.
    Texture* dark = brixNoiseTexture(256, 256, 0, 128, brixMakeVec3(1, 1, 1), 0);
    EXPECT_EQ(loadingStep, before + 1);
    EXPECT_EQ(dark->width, 256);
    EXPECT_EQ(dark->unitFlags, 0u);
    int w, h;
    std::vector<unsigned char> texels = readTexture(dark->glName, 0, &w, &h);
    // The first five texels' grey values, drawn from randomState starting at 0.
    const int first[5] = {0, 0, 44, 44, 9};
    for (int i = 0; i < 5; i++)
        for (int ch = 0; ch < 3; ch++)
            EXPECT_EQ((int)texels[i * 4 + ch], first[i]) << i;
    int maxValue = 0, minAlpha = 255;
    for (size_t i = 0; i < texels.size(); i += 4) {
        maxValue = std::max(maxValue, (int)texels[i]);
        minAlpha = std::min(minAlpha, (int)texels[i + 3]);
    }
    EXPECT_EQ(maxValue, 127);
    EXPECT_EQ(minAlpha, 255);
    // 256 >> 8 = 1, so level 8 being one texel wide shows the chain reaches the bottom.
    readTexture(dark->glName, 8, &w, &h);
    EXPECT_EQ(w, 1) << "full mip chain";
    testWritePng("noise_dark.png", texels.data(), 256, 256);

    // Exactly one number per texel: the bright texture starts where the dark one ended.
    uint32_t expectedState = 0;
    // 256 x 256 = 65536 texels, so the state after that many steps of state * 69069 + 1 proves one
    // draw per texel.
    for (int i = 0; i < 65536; i++)
        expectedState = expectedState * 69069u + 1u;
    EXPECT_EQ(randomState, expectedState);

    // The flags passed include BRIX_RF_BLEND_ADD, but unitFlags keeps only BRIX_TU_NO_MIPMAPS, and
    // scaleT and scaleR take the vector's 2 and 3.
    Texture* bright = brixNoiseTexture(64, 64, 192, 255, brixMakeVec3(1, 2, 3),
                                       BRIX_TU_NO_MIPMAPS | BRIX_RF_BLEND_ADD);
    EXPECT_EQ(bright->unitFlags, (uint32_t)BRIX_TU_NO_MIPMAPS);
    EXPECT_EQ(bright->scaleT, 2.0f);
    EXPECT_EQ(bright->scaleR, 3.0f);
    texels = readTexture(bright->glName, 0, &w, &h);
    int lo = 255, hi = 0;
    for (size_t i = 0; i < texels.size(); i += 4)
        lo = std::min(lo, (int)texels[i]), hi = std::max(hi, (int)texels[i]);
    EXPECT_GE(lo, 192);
    EXPECT_EQ(hi, 254) << "high itself never occurs";
    // A width of 0 at level 1 means no mip levels were uploaded.
    readTexture(bright->glName, 1, &w, &h);
    EXPECT_EQ(w, 0);
}

// Flags 0xF0000000 leave unitFlags at 0, and the level values show the engine's own filter: from
// all-255 texels, level 1 has red 233 and alpha 213, and level 4 (1 x 1) has red 192.
TEST_F(GentexTest, SolidTextureUsesTheEngineFilter) {
    Texture* white =
        brixSolidTexture(16, 16, 255, 255, 255, 255, brixMakeVec3(1, 1, 1), 0xF0000000u);
    EXPECT_EQ(white->unitFlags, 0u);
    int w, h;
    std::vector<unsigned char> level0 = readTexture(white->glName, 0, &w, &h);
    for (unsigned char b : level0)
        ASSERT_EQ(b, 255);
    std::vector<unsigned char> level1 = readTexture(white->glName, 1, &w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ((int)level1[0], 233); // a GLU box filter would keep 255
    EXPECT_EQ((int)level1[3], 213);
    std::vector<unsigned char> last = readTexture(white->glName, 4, &w, &h);
    EXPECT_EQ((int)last[0], 192);

    // With flag 0x20 the texture gets BRIX_TU_NO_MIPMAPS and only level 0, whose first texel is
    // the given RGBA.
    Texture* flat = brixSolidTexture(8, 8, 10, 20, 30, 40, brixMakeVec3(1, 1, 1), 0x20);
    EXPECT_EQ(flat->unitFlags, (uint32_t)BRIX_TU_NO_MIPMAPS);
    std::vector<unsigned char> texels = readTexture(flat->glName, 0, &w, &h);
    EXPECT_EQ(std::vector<unsigned char>(texels.begin(), texels.begin() + 4),
              (std::vector<unsigned char>{10, 20, 30, 40}));
    readTexture(flat->glName, 1, &w, &h);
    EXPECT_EQ(w, 0);
}

TEST_F(GentexTest, TargetFormatFollowsTheFramebufferBits) {
    GLint bits[4];
    glGetIntegerv(GL_RED_BITS, &bits[0]);
    glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    glGetIntegerv(GL_ALPHA_BITS, &bits[3]);
    // Channel bits below 32 in total select GL_RGB8, for example 8 + 8 + 8 + 0 = 24, and 32 or
    // more selects GL_RGBA8.
    int sum = bits[0] + bits[1] + bits[2] + bits[3];
    EXPECT_EQ(brixTargetFormat(), sum < 32 ? GL_RGB8 : GL_RGBA8) << sum;
}

// An 800 x 600 screen gives a 1024 x 512 texture. scaleS is 800 / 1024 = 0.78125 and scaleT is 450
// / 512 = 0.87890625, so 450 of the 512 rows are used. The texture is clamped, has no mip levels,
// starts black, and adds one loading step.
TEST_F(GentexTest, ScreenTextureCoversTheLetterboxedPicture) {
    setScreen(800, 600, 4.0f / 3.0f);
    int before = loadingStep;
    Texture* screen = brixScreenTexture();
    EXPECT_EQ(loadingStep, before + 1);
    EXPECT_EQ(screen->width, 1024);
    EXPECT_EQ(screen->height, 512);
    EXPECT_EQ(screen->scaleS, 0.78125f);
    EXPECT_EQ(screen->scaleT, 0.87890625f);
    EXPECT_EQ(screen->scaleR, 1.0f);
    EXPECT_EQ(screen->unitFlags, (uint32_t)(BRIX_TU_NO_MIPMAPS | BRIX_TU_CLAMP));
    int w, h;
    std::vector<unsigned char> texels = readTexture(screen->glName, 0, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(texels[0], 0);
    readTexture(screen->glName, 1, &w, &h);
    EXPECT_EQ(w, 0);
}

TEST_F(GentexTest, RenderTargetChainHalvesUntilTooSmall) {
    // Each case gives the screen size, the aspect ratio and the number of levels the chain should
    // have.
    struct Case {
        int screenWidth, screenHeight;
        float ratio;
        int count;
    } cases[] = {
        {800, 600, 4.0f / 3.0f, 9},  // 1024 x 512 down to 4 x 2
        {8, 4, 16.0f / 9.0f, 2},     // 8 x 4 and 4 x 2; 2 x 1 is not made
        {640, 480, 16.0f / 9.0f, 9}, // 1024 x 512 again, with other used fractions
    };
    // Level i is the screen texture's size shifted right by i. Every level keeps the same used
    // fractions of width and height, and making the chain adds no loading step.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenWidth << "x" << c.screenHeight);
        setScreen(c.screenWidth, c.screenHeight, c.ratio);
        int before = loadingStep;
        TextureArray* chain = brixRenderTargetChain();
        EXPECT_EQ(loadingStep, before) << "the chain makes no loading step";
        ASSERT_EQ(chain->count, c.count);
        for (int i = 0; i < chain->count; i++) {
            const Texture& level = chain->levels[i];
            EXPECT_EQ(level.width, screenTexWidth >> i);
            EXPECT_EQ(level.height, screenTexHeight >> i);
            EXPECT_EQ(level.unitFlags, (uint32_t)BRIX_TU_NO_MIPMAPS);
            EXPECT_EQ(level.scaleS, (float)screenWidth / screenTexWidth);
            EXPECT_EQ(level.scaleT, screenHeight * aspectFactor / screenTexHeight);
            int w, h;
            readTexture(level.glName, 0, &w, &h);
            EXPECT_EQ(w, level.width);
            EXPECT_EQ(h, level.height);
        }
    }
}

} // namespace
