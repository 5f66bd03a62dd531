/*
 * These tests check the render passes by the pixels they produce: copying the window into a
 * texture, drawing a texture as a zoom quad over the picture band, and composing a chain of
 * texture levels. Textures filled with a sentinel or with per-texel unique colours make a missing,
 * shifted or stretched pixel visible. Small helpers read a texture back, index a texel and clear a
 * scissored rectangle. ChainTest builds eight solid levels in SetUp, which its tests may replace
 * in place, and deletes them all in TearDown.
 */
#include "render/passes.h"

#include <vector>

#include "render/frame.h"
#include "render/texunit.h"
#include "render_fixture.h"
#include "support/gl_context.h"

namespace {

using PassesTest = RenderTest;

// Binds tex on the active unit and reads level 0 as RGBA bytes, with rows in the order makeTexture
// uploaded them (y = 0 first).
std::vector<unsigned char> textureImage(const Texture& tex) {
    std::vector<unsigned char> texels((size_t)tex.width * tex.height * 4);
    glBindTexture(GL_TEXTURE_2D, tex.glName);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// The offset is computed in size_t; for example (639, 479) in a 1024-wide texture is (479 * 1024 +
// 639) * 4 = 1964540.
Rgba texelAt(const std::vector<unsigned char>& texels, int width, int x, int y) {
    const unsigned char* p = &texels[((size_t)y * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The scissor limits the clear to the rectangle and is switched off again so later clears reach
// the whole window; the clear colour stays set.
void clearRect(int x, int y, int w, int h, Rgba c) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// The scales 0.625 and 0.9375 are 640 / 1024 and 480 / 512, the window's share of the texture.
// Marker pixels at window (0, 0) and (639, 479) must land on texels (0, 0) and (639, 479).
TEST_F(PassesTest, CopyTakesTheUsedAreaFromTheLowerLeftCorner) {
    // The sentinel is a colour no other step writes, so a texel that still holds it was left
    // untouched by the copy.
    const Rgba sentinel = {1, 2, 3, 4};
    Texture tex = makeTexture(
        1024, 512, [&](int, int) { return sentinel; }, 0x20, 0.625f, 0.9375f);
    fillWindow({0, 0, 255, 255});
    clearRect(0, 0, 1, 1, {255, 0, 0, 255});
    clearRect(639, 479, 1, 1, {0, 255, 0, 255});
    brixCopyToTexture(&tex);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    std::vector<unsigned char> texels = textureImage(tex);
    EXPECT_TRUE(pixelNear(texelAt(texels, 1024, 0, 0), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(pixelNear(texelAt(texels, 1024, 639, 479), {0, 255, 0, 255}, 0));
    EXPECT_TRUE(pixelNear(texelAt(texels, 1024, 320, 240), {0, 0, 255, 255}, 0));
    // Exactly 640 x 480: the texels beyond are untouched.
    EXPECT_TRUE(pixelNear(texelAt(texels, 1024, 640, 0), sentinel, 0));
    EXPECT_TRUE(pixelNear(texelAt(texels, 1024, 0, 480), sentinel, 0));
    // Unit 0 is left bound to the copy.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ((GLuint)bound, tex.glName);
    glDeleteTextures(1, &tex.glName);
}

// Every texel of the used area has its own colour, so a shift or stretch by one pixel shows.
Rgba coordinateColour(int x, int y) {
    // Red and green hold the low bytes of x and y, and blue holds their high bits; for example
    // (600, 300) gives (88, 44, 2 * 64 + 1 = 129).
    return {x & 255, y & 255, (x >> 8) * 64 + (y >> 8), 255};
}

// The scales 0.625 and 0.703125 are 640 / 1024 and 360 / 512, so only the coloured area may reach
// the band, and any green pixel is counted as a mismatch.
TEST_F(PassesTest, ZoomQuadAtScaleOneLandsTheUsedAreaOnTheViewport) {
    // A 640 x 360 picture in a 1024 x 512 texture; green outside the used area.
    Texture tex = makeTexture(
        1024, 512,
        [](int x, int y) {
            return x < 640 && y < 360 ? coordinateColour(x, y) : Rgba{0, 255, 0, 255};
        },
        0x20, 0.625f, 0.703125f);
    fillWindow({0, 0, 0, 0});
    brixDrawZoomQuad(&tex, 1.0f, 1.0f, 1.0f, 1.0f, 0x0);
    std::vector<unsigned char> band = testReadPixels(0, 60, 640, 360);
    testWritePng("render_zoom_scale1.png", band.data(), 640, 360);
    // Alpha is not compared; a pixel counts as a mismatch when any of its red, green or blue
    // channels is off by more than 1.
    int mismatches = 0;
    for (int y = 0; y < 360; y++)
        for (int x = 0; x < 640; x++) {
            Rgba want = coordinateColour(x, y);
            // Band row y is window row 60 + y, and the picture expects texel row y there.
            const unsigned char* p = &band[((size_t)y * 640 + x) * 4];
            if (abs(p[0] - want.r) > 1 || abs(p[1] - want.g) > 1 || abs(p[2] - want.b) > 1)
                mismatches++;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(pixelNear(readPixel(320, 30), {0, 0, 0, 0}, 0)) << "the bar stays";
    // The pass restores the frame's state.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    glDeleteTextures(1, &tex.glName);
}

// The band spans x 0..640 and y 60..420; 0.75 of it about (320, 240) is x 80..560 and y 105..375.
// So (85, 370) lies inside, while (5, 65) and (565, 240) lie outside. The colour read there is the
// texel with all four channels halved: (200, 100, 50, 255) becomes (100, 50, 25, 128).
TEST_F(PassesTest, ZoomQuadScalesAboutTheCentreAndTintsByLevel) {
    Texture tex = makeSolidTexture(8, 8, {200, 100, 50, 255});
    // makeTexture uploads only level 0.
    tex.unitFlags = BRIX_TU_NO_MIPMAPS;
    fillWindow({0, 0, 0, 0});
    brixDrawZoomQuad(&tex, 0.5f, 0.5f, 0.5f, 1.0f, BRIX_TU_NEAREST); // no clamp border blend
    std::vector<unsigned char> window = testReadPixels(0, 0, 640, 480);
    testWritePng("render_zoom_half.png", window.data(), 640, 480);
    // At half scale the 1.5-sized quad covers 0.75 of the band about its centre.
    EXPECT_TRUE(pixelNear(readPixel(320, 240), {100, 50, 25, 128}, 1));
    EXPECT_TRUE(pixelNear(readPixel(320 - 235, 240 + 130), {100, 50, 25, 128}, 1));
    EXPECT_TRUE(pixelNear(readPixel(5, 65), {0, 0, 0, 0}, 0));
    EXPECT_TRUE(pixelNear(readPixel(635, 415), {0, 0, 0, 0}, 0));
    EXPECT_TRUE(pixelNear(readPixel(320 + 245, 240), {0, 0, 0, 0}, 0));
    glDeleteTextures(1, &tex.glName);
}

// A chain of 8 halving solid levels: levels 0 and 1 blue, level 2 red, levels 3 to 7 green,
// so the sum tells which levels were drawn and at what weight.
class ChainTest : public PassesTest {
  protected:
    // Level i is (256 >> i) x (128 >> i), from 256 x 128 down to 2 x 1.
    void SetUp() override {
        PassesTest::SetUp();
        for (int i = 0; i < 8; i++) {
            Rgba c = i < 2    ? Rgba{0, 0, 100, 255}
                     : i == 2 ? Rgba{200, 0, 0, 255}
                              : Rgba{0, 20, 0, 255};
            levels[i] = makeSolidTexture(256 >> i, 128 >> i, c);
        }
        // Only the first 8 slots of levels are filled; the rest stay zero-initialised.
        chain = {8, levels};
        fillWindow({255, 255, 255, 255});
    }
    // glDeleteTextures ignores the name 0, so the unfilled slots are harmless to delete.
    void TearDown() override {
        for (Texture& t : levels)
            glDeleteTextures(1, &t.glName);
        PassesTest::TearDown();
    }
    Texture levels[TEXTURE_ARRAY_CAPACITY] = {};
    TextureArray chain;
};

// The expected centres are sums: at start 0, blue levels 0 and 1 give 100 + 100, red level 2 gives
// 200, and green levels 3 to 7 give 5 * 20 = 100. At 0.3 only red (at weight 0.6, so 120) and
// green remain, and a start of 1 or more leaves the cleared black.
TEST_F(ChainTest, StartPicksTheFirstLevelAndItsWeight) {
    struct Case {
        float start;
        Rgba centre;
    } cases[] = {
        {0.0f, {200, 100, 200, 255}},
        {0.3f, {120, 100, 0, 255}}, // first 2, fade 0.6
        {-1.0f, {200, 100, 200, 255}},
        {1.0f, {0, 0, 0, 0}}, // nothing after the clear
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "start " << c.start);
        fillWindow({255, 255, 255, 255});
        brixComposeTargetChain(&chain, c.start, 0x0);
        EXPECT_TRUE(pixelNear(readPixel(320, 240), c.centre, 2));
        EXPECT_TRUE(pixelNear(readPixel(320, 30), {0, 0, 0, 0}, 0)) << "whole buffer cleared";
    }
}

TEST_F(ChainTest, ScreenFlagBlendsInsteadOfAdding) {
    // The levels are replaced in the array the chain was built from, after deleting the old names.
    glDeleteTextures(1, &levels[6].glName);
    glDeleteTextures(1, &levels[7].glName);
    levels[6] = makeSolidTexture(4, 2, {128, 128, 128, 255});
    levels[7] = makeSolidTexture(2, 1, {128, 128, 128, 255});
    // start 0.75 on 8 levels draws levels 6 and 7 at full weight.
    brixComposeTargetChain(&chain, 0.75f, BRIX_RF_BLEND_SCREEN);
    EXPECT_TRUE(pixelNear(readPixel(320, 240), {192, 192, 192, 255}, 2)) << "0.5 + 0.5 x 0.5";
    brixComposeTargetChain(&chain, 0.75f, 0x0);
    // Adding 128 + 128 = 256 clamps to 255.
    EXPECT_TRUE(pixelNear(readPixel(320, 240), {255, 255, 255, 255}, 1));
}

} // namespace
