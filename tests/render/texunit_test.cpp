// Texture units and combiners by what they draw, on both backends: quads with known
// textures and colours, pixels probed and compared with a small CPU model of the unit
// flags and the combine words.
#include "render/texunit.h"

#include <cmath>
#include <functional>
#include <string>

#include "render/frame.h"
#include "render/immediate.h"
#include "render/passes.h"
#include "render/renderer.h"
#include "render/state.h"
#include "render_fixture.h"
#include "support/gl_context.h"

namespace {

// The pass runs once per backend: 0 fixed-function, 1 shader.
class UnitPixels : public RenderTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (GetParam() && !brixSwitchRenderer(1)) GTEST_SKIP() << "no shader backend here";
        white = makeSolidTexture(4, 4, {255, 255, 255, 255});
        fillWindow({0, 0, 0, 0});
        brixBeginFrame(nullptr);
        brixBegin2D(0x0);
    }
    void TearDown() override {
        glDeleteTextures(1, &white.glName);
        brixSwitchRenderer(0);
        RenderTest::TearDown();
    }
    Rgba drawAndRead(float r, float g, float b, float a, int x = 320, int y = 240) {
        brixColor4f(r, g, b, a);
        brixDrawFullscreenQuad();
        return readPixel(x, y);
    }
    Texture white;
};

float clamp01(float v) {
    return fminf(fmaxf(v, 0.0f), 1.0f);
}

int toByte(float v) {
    return (int)lroundf(clamp01(v) * 255.0f);
}

// The model: unit 0 of brixBindLayers is a white texel times the vertex colour; unit 1
// combines it with its texel by the first bit set in add, modulate, add-signed,
// interpolate, DOT3 (the alpha column by the same word; interpolation and DOT3 keep the
// previous alpha there). Every stage clamps to [0, 1].
Rgba modelLayer(uint32_t combine, const float vertex[4], Rgba texel) {
    const float t[4] = {texel.r / 255.0f, texel.g / 255.0f, texel.b / 255.0f, texel.a / 255.0f};
    float out[4];
    for (int i = 0; i < 4; i++) {
        float p = clamp01(vertex[i]);
        bool alpha = i == 3;
        if (combine & BRIX_COMBINE_ADD)
            out[i] = p + t[i];
        else if (combine & BRIX_COMBINE_MODULATE)
            out[i] = p * t[i];
        else if (combine & BRIX_COMBINE_ADD_SIGNED)
            out[i] = p + t[i] - 0.5f;
        else if ((combine & BRIX_COMBINE_INTERPOLATE) && !alpha)
            out[i] = p * clamp01(vertex[3]) + t[i] * (1.0f - clamp01(vertex[3]));
        else if ((combine & BRIX_COMBINE_DOT3) && !alpha) {
            float d = 0;
            for (int k = 0; k < 3; k++)
                d += (clamp01(vertex[k]) - 0.5f) * (t[k] - 0.5f);
            out[i] = 4.0f * d;
        } else
            out[i] = p;
    }
    return {toByte(out[0]), toByte(out[1]), toByte(out[2]), toByte(out[3])};
}

TEST_P(UnitPixels, LayerCombineWordsMatchTheModel) {
    struct Case {
        uint32_t combine;
        Rgba texel;
        float vertex[4];
    } cases[] = {
        {BRIX_COMBINE_REPLACE, {64, 64, 64, 128}, {0.5f, 0.5f, 0.5f, 1.0f}},
        {BRIX_COMBINE_MODULATE, {64, 128, 255, 128}, {0.5f, 0.25f, 1.0f, 1.0f}},
        {BRIX_COMBINE_ADD, {200, 64, 0, 128}, {0.5f, 0.5f, 0.5f, 0.75f}}, // red clamps
        {BRIX_COMBINE_ADD | BRIX_COMBINE_MODULATE, {64, 64, 64, 64}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {BRIX_COMBINE_ADD_SIGNED, {179, 26, 128, 255}, {0.6f, 0.2f, 0.6f, 1.0f}},
        {BRIX_COMBINE_ADD_SIGNED | BRIX_COMBINE_MODULATE | BRIX_COMBINE_INTERPOLATE,
         {64, 64, 64, 128},
         {0.5f, 0.5f, 0.5f, 1.0f}}, // modulate wins
        {BRIX_COMBINE_INTERPOLATE, {0, 0, 255, 200}, {1.0f, 0.0f, 0.0f, 0.25f}},
        {BRIX_COMBINE_INTERPOLATE, {0, 255, 0, 255}, {1.0f, 0.0f, 1.0f, 0.75f}},
        // DOT3: the light in the vertex colour, the normal in the texel, both as 0..1.
        {BRIX_COMBINE_DOT3, {128, 204, 230, 255}, {0.8f, 0.5f, 0.9f, 0.75f}},
        {BRIX_COMBINE_DOT3, {230, 128, 128, 255}, {0.1f, 0.5f, 0.5f, 1.0f}}, // negative: 0
        {BRIX_COMBINE_DOT3, {255, 255, 255, 255}, {1.0f, 1.0f, 1.0f, 1.0f}}, // x4 clamps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "combine 0x" << std::hex << c.combine << std::dec << " texel " << c.texel.r
                     << "," << c.texel.g << "," << c.texel.b << "," << c.texel.a);
        Texture layer = makeSolidTexture(4, 4, c.texel);
        brixBindLayers(&white, 0, &layer, 0, nullptr, 0, nullptr, 0, c.combine, 0, 0);
        Rgba got = drawAndRead(c.vertex[0], c.vertex[1], c.vertex[2], c.vertex[3]);
        EXPECT_TRUE(pixelNear(got, modelLayer(c.combine, c.vertex, c.texel), 2));
        glDeleteTextures(1, &layer.glName);
    }
}

TEST_P(UnitPixels, PairInterpolatesByVertexAlphaWithoutTintingTheBase) {
    Texture red = makeSolidTexture(4, 4, {255, 0, 0, 255});
    Texture blue = makeSolidTexture(4, 4, {0, 0, 255, 128});
    struct Case {
        uint32_t combine;
        float vertex[4];
        Rgba expected;
    } cases[] = {
        // Black vertex colour: a modulating unit 0 would make everything black. The pair
        // interpolates alpha too.
        {BRIX_COMBINE_INTERPOLATE, {0, 0, 0, 0.25f}, {64, 0, 191, 159}},
        // Otherwise unit 0 is the base times the vertex colour.
        {BRIX_COMBINE_MODULATE, {0.5f, 1, 1, 1}, {0, 0, 0, 128}},
        {BRIX_COMBINE_ADD, {0.5f, 1, 1, 1}, {128, 0, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "combine 0x" << std::hex << c.combine);
        brixBindTexturePair(&red, 0, &blue, 0, c.combine);
        EXPECT_TRUE(pixelNear(drawAndRead(c.vertex[0], c.vertex[1], c.vertex[2], c.vertex[3]),
                              c.expected, 2));
    }
    glDeleteTextures(1, &red.glName);
    glDeleteTextures(1, &blue.glName);
}

TEST_P(UnitPixels, LayerWithCombineZeroLeavesThePictureUnchanged) {
    auto pattern = [](int x, int y) { return Rgba{x * 16, y * 16, (x ^ y) * 16, 255}; };
    auto noise = [](int x, int y) { return Rgba{(x * 97 + y * 31) & 255, (x * y) & 255, 7, 3}; };
    Texture base = makeTexture(16, 16, pattern);
    Texture layer = makeTexture(16, 16, noise);

    brixBindTexture(&base, BRIX_TU_NEAREST);
    brixColor4f(0.9f, 0.7f, 0.5f, 1.0f);
    brixDrawFullscreenQuad();
    std::vector<unsigned char> plain = testReadPixels(0, 60, 640, 360);

    fillWindow({0, 0, 0, 0});
    brixBindLayers(&base, BRIX_TU_NEAREST, &layer, BRIX_TU_NEAREST, &layer, BRIX_TU_NEAREST, &layer,
                   BRIX_TU_NEAREST, 0, 0, 0);
    brixDrawFullscreenQuad();
    std::vector<unsigned char> layered = testReadPixels(0, 60, 640, 360);
    testWritePng(std::string("render_layer_combine0-") + (GetParam() ? "shader" : "fixed") + ".png",
                 layered.data(), 640, 360);
    EXPECT_TRUE(plain == layered);
    glDeleteTextures(1, &base.glName);
    glDeleteTextures(1, &layer.glName);
}

TEST_P(UnitPixels, FullscreenQuadFeedsUnitsZeroAndOne) {
    // Quadrant colours on unit 1 over a white unit 0: both units need the corner
    // coordinates for the quadrants to land on the right corners.
    auto quadrants = [](int x, int y) { return Rgba{x ? 255 : 0, y ? 255 : 0, 0, 255}; };
    Texture second = makeTexture(2, 2, quadrants);
    brixBindTexturePair(&white, BRIX_TU_NEAREST, &second, BRIX_TU_NEAREST, BRIX_COMBINE_MODULATE);
    brixColor4f(1, 1, 1, 1);
    brixDrawFullscreenQuad();
    EXPECT_TRUE(pixelNear(readPixel(10, 70), {0, 0, 0, 255}, 0));
    EXPECT_TRUE(pixelNear(readPixel(630, 70), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(pixelNear(readPixel(10, 410), {0, 255, 0, 255}, 0));
    EXPECT_TRUE(pixelNear(readPixel(630, 410), {255, 255, 0, 255}, 0));
    glDeleteTextures(1, &second.glName);
}

// The unit flags by their pictures: filtering, wrapping, the texture's own flags ORed in,
// and the texture's used-area scale in the texture matrix. A 2 x 1 texture, black then
// white, is drawn over the band with s from `s0` to `s0 + 1` and probed at its left edge
// (s just above s0) and a quarter and three quarters across (the texel centres at s0 = 0).
TEST_P(UnitPixels, FilterWrapAndScaleFollowTheFlags) {
    const Rgba black = {0, 0, 0, 255}, white = {255, 255, 255, 255};
    struct Case {
        uint32_t recordFlags, callerFlags;
        float scaleS, s0;
        Rgba edge, quarter, threeQuarters;
    } cases[] = {
        {0x20, BRIX_TU_NEAREST, 1.0f, 0.0f, black, black, white}, // nearest: a hard step
        // Linear with repeat: the edge blends in the wrapped white texel.
        {0x20, 0, 1.0f, 0.0f, {124, 124, 124, 255}, black, white},
        // GL_CLAMP: the edge blends in the border, transparent black.
        {0x20, BRIX_TU_CLAMP, 1.0f, 0.0f, {0, 0, 0, 131}, black, white},
        {0x22, 0, 1.0f, 0.0f, {0, 0, 0, 131}, black, white},      // the texture's own clamp
        {0x20, BRIX_TU_NEAREST, 0.5f, 0.0f, black, black, black}, // used area: black half
        {0x20, BRIX_TU_NEAREST, 1.0f, 0.5f, white, white, black}, // repeat: shifted, wrapped
        {0x20, BRIX_TU_NEAREST | BRIX_TU_CLAMP, 1.0f, 0.5f, white, white, white},
    };
    auto steps = [](int x, int) { return x ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255}; };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << "record 0x" << c.recordFlags << " caller 0x" << c.callerFlags
                     << std::dec << " scale " << c.scaleS << " s0 " << c.s0);
        Texture tex = makeTexture(2, 1, steps, c.recordFlags, c.scaleS);
        fillWindow({0, 0, 0, 0});
        brixBegin2D(0);
        brixBindTexture(&tex, c.callerFlags);
        brixColor4f(1, 1, 1, 1);
        brixBegin(BRIX_QUADS);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& k : corners) {
            brixTexCoord2f(c.s0 + (k[0] + 1) * 0.5f, 0.5f);
            brixVertex2f(k[0], k[1]);
        }
        brixEnd();
        EXPECT_TRUE(pixelNear(readPixel(4, 240), c.edge, 3));
        EXPECT_TRUE(pixelNear(readPixel(160, 240), c.quarter, 1));
        EXPECT_TRUE(pixelNear(readPixel(480, 240), c.threeQuarters, 1));
        glDeleteTextures(1, &tex.glName);
    }
}

// Coordinate generation by its picture: object-linear from texGenPlaneS/T, eye-linear from
// the eye position (the 2D set-up's eye space is the band's -1..1), and none (the vertex
// coordinates). A 2 x 2 texture of quadrant colours, nearest, shows where s and t land.
TEST_P(UnitPixels, CoordinateGenerationFollowsTheFlags) {
    auto quadrants = [](int x, int y) { return Rgba{x ? 255 : 0, y ? 255 : 0, 0, 255}; };
    Texture tex = makeTexture(2, 2, quadrants, 0x20);
    struct Case {
        uint32_t flags;
        float planeS[4], planeT[4];
        Rgba lowerLeft, upperRight; // at (40, 100) and (600, 380)
    } cases[] = {
        // s = x / 2 + 0.5, t = y / 2 + 0.5: the quadrants as the band's corners.
        {BRIX_TU_OBJECT_LINEAR,
         {0.5f, 0, 0, 0.5f},
         {0, 0.5f, 0, 0.5f},
         {0, 0, 0, 255},
         {255, 255, 0, 255}},
        // Swapped axes and a flipped s.
        {BRIX_TU_OBJECT_LINEAR,
         {0, -0.5f, 0, 0.5f},
         {0.5f, 0, 0, 0.5f},
         {255, 0, 0, 255},
         {0, 255, 0, 255}},
        // Eye-linear: s = eye x, t = eye y; -1..1 wraps to the texture twice.
        {BRIX_TU_EYE_LINEAR, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 255}, {255, 255, 0, 255}},
        // None: the vertex coordinates, constant 0.75: the upper-right texel everywhere.
        {0, {0, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 0, 255}, {255, 255, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flags 0x" << std::hex << c.flags);
        for (int i = 0; i < 4; i++) {
            texGenPlaneS[i] = c.planeS[i];
            texGenPlaneT[i] = c.planeT[i];
        }
        fillWindow({0, 0, 0, 0});
        brixBegin2D(0);
        brixBindTexture(&tex, c.flags | BRIX_TU_NEAREST);
        brixColor4f(1, 1, 1, 1);
        brixTexCoord2f(0.75f, 0.75f);
        brixBegin(BRIX_QUADS);
        brixVertex2f(-1, -1);
        brixVertex2f(1, -1);
        brixVertex2f(1, 1);
        brixVertex2f(-1, 1);
        brixEnd();
        EXPECT_TRUE(pixelNear(readPixel(40, 100), c.lowerLeft, 0));
        EXPECT_TRUE(pixelNear(readPixel(600, 380), c.upperRight, 0));
    }
    const float s[4] = {1, 0, 0, 0}, t[4] = {0, 0, 1, 0};
    for (int i = 0; i < 4; i++) {
        texGenPlaneS[i] = s[i];
        texGenPlaneT[i] = t[i];
    }
    glDeleteTextures(1, &tex.glName);
}

// The alpha test an alpha-blended draw switches on lasts to the end of the frame: with
// blending off it still drops fragments of alpha 0, whatever was drawn in between (the
// shader backend leaves the test to the GL where the GL has one, and draws its own fused
// passes without it).
TEST_P(UnitPixels, AlphaTestOutlivesTheBlendingThatSetIt) {
    static const float noShift[1][2] = {{0.0f, 0.0f}};
    const Texture* tex = &white;
    struct Case {
        const char* between;
        std::function<void()> draw;
    } cases[] = {
        {"nothing", [] {}},
        {"a fused pass",
         [tex] {
             int lean = brixLeanPasses;
             brixLeanPasses = 1;
             brixDrawTapsFused(tex, nullptr, noShift, 1, 1.0f, 1);
             brixLeanPasses = lean;
         }},
        {"a turn of the other backend",
         [] {
             int shader = brixShaderRendererActive();
             brixSwitchRenderer(!shader);
             brixBegin2D(0);
             brixSwitchRenderer(shader);
         }},
    };
    const int alpha = brixFramebufferBits().alpha > 0 ? 128 : 255;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.between);
        fillWindow({200, 0, 0, 255});
        brixBeginFrame(nullptr);
        brixBegin2D(BRIX_RF_BLEND_ALPHA);
        brixBindTexture(&white, 0);
        drawAndRead(0, 0, 1, 1);
        c.draw();
        brixBegin2D(0);
        brixBindTexture(&white, 0);
        Rgba before = readPixel(320, 240);
        EXPECT_TRUE(pixelNear(drawAndRead(0, 1, 0, 0), before, 0));
        EXPECT_TRUE(pixelNear(drawAndRead(0, 1, 0, 0.5f), {0, 255, 0, alpha}, 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, UnitPixels, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param ? "shader" : "fixed");
                         });

} // namespace
