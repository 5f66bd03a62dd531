#include "render/texunit.h"

#include <cmath>

#include "render/frame.h"
#include "render/state.h"
#include "render_fixture.h"
#include "support/gl_context.h"

namespace {

GLint texParameter(GLenum name) {
    GLint v = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &v);
    return v;
}

GLint envParameter(GLenum name) {
    GLint v = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, name, &v);
    return v;
}

GLint getInt(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

using TextureUnitTest = RenderTest;

TEST_F(TextureUnitTest, FilterAndWrapFollowTheFlagTable) {
    struct Case {
        uint32_t recordFlags, callerFlags;
        GLint minFilter, magFilter, wrap;
    } cases[] = {
        {0x0, 0x0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT},
        {0x0, 0x01 | 0x20, GL_NEAREST, GL_NEAREST, GL_REPEAT},
        {0x0, 0x01, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT},
        {0x0, 0x401, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT}, // 0x400 is not ours
        {0x0, 0x20, GL_LINEAR, GL_LINEAR, GL_REPEAT},
        {0x0, 0x04000000, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT},
        {0x0, 0x04000001, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT},
        {0x0, 0x02, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_CLAMP},
        // The record's own flags are always ORed in: a single-level texture never mipmaps.
        {0x20, 0x04000000, GL_LINEAR, GL_LINEAR, GL_REPEAT},
        {0x22, 0x0, GL_LINEAR, GL_LINEAR, GL_CLAMP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << "record 0x" << c.recordFlags << " caller 0x" << c.callerFlags);
        Texture tex = makeSolidTexture(4, 4, {255, 255, 255, 255}, c.recordFlags);
        brixBindTexture(&tex, c.callerFlags);
        EXPECT_EQ(texParameter(GL_TEXTURE_MIN_FILTER), c.minFilter);
        EXPECT_EQ(texParameter(GL_TEXTURE_MAG_FILTER), c.magFilter);
        EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_S), c.wrap);
        EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_T), c.wrap);
        glDeleteTextures(1, &tex.glName);
    }
}

TEST_F(TextureUnitTest, CoordinateGenerationFollowsTheFlagTable) {
    struct Case {
        uint32_t flags;
        GLint mode; // 0: generation off
    } cases[] = {
        {0x04, GL_SPHERE_MAP},       {0x10, GL_OBJECT_LINEAR},
        {0x08, GL_EYE_LINEAR},       {0x09, GL_EYE_LINEAR},
        {0x08000000, GL_SPHERE_MAP}, {0x14, GL_SPHERE_MAP}, // 0x04 wins over 0x10
        {0x18, GL_OBJECT_LINEAR},                           // 0x10 wins over 0x08
        {0x08000008, GL_EYE_LINEAR}, {0x0, 0},
    };
    Texture tex = makeSolidTexture(4, 4, {255, 255, 255, 255});
    const float planeS[4] = {0.5f, 0.0f, 0.25f, 1.0f}, planeT[4] = {0.0f, 2.0f, 0.0f, -1.0f};
    for (int i = 0; i < 4; i++) {
        texGenPlaneS[i] = planeS[i];
        texGenPlaneT[i] = planeT[i];
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flags 0x" << std::hex << c.flags);
        glEnable(GL_TEXTURE_GEN_R);
        glEnable(GL_TEXTURE_GEN_Q);
        glEnable(GL_TEXTURE_GEN_S);
        brixForgetRenderState(); // set behind the render layer's back
        brixBindTexture(&tex, c.flags);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_S), c.mode != 0);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_T), c.mode != 0);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_R));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_Q));
        if (!c.mode) continue;
        GLint s = 0, t = 0;
        glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &s);
        glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &t);
        EXPECT_EQ(s, c.mode);
        EXPECT_EQ(t, c.mode);
        if (c.mode == GL_OBJECT_LINEAR) {
            GLfloat gotS[4], gotT[4];
            glGetTexGenfv(GL_S, GL_OBJECT_PLANE, gotS);
            glGetTexGenfv(GL_T, GL_OBJECT_PLANE, gotT);
            for (int i = 0; i < 4; i++) {
                EXPECT_EQ(gotS[i], planeS[i]);
                EXPECT_EQ(gotT[i], planeT[i]);
            }
        }
    }
    texGenPlaneS[0] = 1.0f, texGenPlaneS[2] = 0.0f, texGenPlaneS[3] = 0.0f;
    texGenPlaneT[1] = 0.0f, texGenPlaneT[2] = 1.0f, texGenPlaneT[3] = 0.0f;
    glDeleteTextures(1, &tex.glName);
}

TEST_F(TextureUnitTest, BindTextureUsesUnitZeroOnlyWithItsScale) {
    Texture other = makeSolidTexture(4, 4, {255, 255, 255, 255});
    Texture tex = makeSolidTexture(4, 4, {255, 255, 255, 255}, 0x0);
    tex.scaleS = 0.5f;
    tex.scaleT = 0.25f;
    brixBindTexturePair(&other, 0, &other, 0, BRIX_COMBINE_MODULATE);
    brixBindLayer(GL_TEXTURE3_ARB, &other, 0, 0x400, 0x400);
    glMatrixMode(GL_PROJECTION);

    brixBindTexture(&tex, 0);
    EXPECT_EQ(getInt(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    EXPECT_EQ(getInt(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(getInt(GL_TEXTURE_BINDING_2D), (GLint)tex.glName);
    EXPECT_EQ(envParameter(GL_TEXTURE_ENV_MODE), GL_MODULATE);
    GLfloat m[16];
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_EQ(m[0], 0.5f);
    EXPECT_EQ(m[5], 0.25f);
    EXPECT_EQ(m[10], 1.0f);
    EXPECT_EQ(m[12], 0.0f);
    for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE2_ARB, GL_TEXTURE3_ARB}) {
        glActiveTextureARB(unit);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "unit " << unit - GL_TEXTURE0_ARB;
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDeleteTextures(1, &tex.glName);
    glDeleteTextures(1, &other.glName);
}

// The combiner cases are drawn over the picture band with the 2D set-up and read back at
// its centre; unit 0 carries a white base so the vertex colour is what reaches unit 1.
class CombinerTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        white = makeSolidTexture(4, 4, {255, 255, 255, 255});
        fillWindow({0, 0, 0, 0});
        brixBegin2D(0x0);
    }
    void TearDown() override {
        glDeleteTextures(1, &white.glName);
        RenderTest::TearDown();
    }
    Rgba drawAndRead(float r, float g, float b, float a) {
        brixColor4f(r, g, b, a);
        brixDrawFullscreenQuad();
        return readPixel(320, 240);
    }
    Texture white;
};

int toByte(float v) {
    return (int)lroundf(fminf(fmaxf(v, 0.0f), 1.0f) * 255.0f);
}

TEST_F(CombinerTest, Dot3OfNormalMapAndLightColour) {
    // Light direction in the vertex colour, the normal in the texel, both mapped to 0..1.
    const float light[3] = {0.6f, 0.0f, 0.8f};
    const float normal[3] = {0.0f, 0.6f, 0.8f};
    Rgba texel = {toByte(normal[0] * 0.5f + 0.5f), toByte(normal[1] * 0.5f + 0.5f),
                  toByte(normal[2] * 0.5f + 0.5f), 255};
    Texture normalMap = makeSolidTexture(4, 4, texel);
    brixBindLayers(&white, 0, &normalMap, 0, nullptr, 0, nullptr, 0, BRIX_COMBINE_DOT3, 0, 0);
    Rgba got =
        drawAndRead(light[0] * 0.5f + 0.5f, light[1] * 0.5f + 0.5f, light[2] * 0.5f + 0.5f, 0.75f);
    int lit = toByte(light[0] * normal[0] + light[1] * normal[1] + light[2] * normal[2]);
    EXPECT_EQ(lit, 163);
    EXPECT_TRUE(pixelNear(got, {lit, lit, lit, 191}, 3)) << "DOT3 keeps the previous alpha";
    glDeleteTextures(1, &normalMap.glName);
}

TEST_F(CombinerTest, AddSignedAddsAroundHalf) {
    Texture layer = makeSolidTexture(4, 4, {179, 26, 128, 255});
    brixBindLayers(&white, 0, &layer, 0, nullptr, 0, nullptr, 0, BRIX_COMBINE_ADD_SIGNED, 0, 0);
    Rgba got = drawAndRead(0.6f, 0.2f, 0.6f, 1.0f);
    // 0.6 + 0.7 - 0.5, 0.2 + 0.1 - 0.5 (clamped), 0.6 + 0.5 - 0.5; alpha 1 + 1 - 0.5.
    EXPECT_TRUE(pixelNear(got, {204, 0, 153, 255}, 2));
    glDeleteTextures(1, &layer.glName);
}

TEST_F(CombinerTest, PairInterpolatesByVertexAlphaWithoutTintingTheBase) {
    Texture red = makeSolidTexture(4, 4, {255, 0, 0, 255});
    Texture blue = makeSolidTexture(4, 4, {0, 0, 255, 255});
    brixBindTexturePair(&red, 0, &blue, 0, BRIX_COMBINE_INTERPOLATE);
    // Black vertex colour: a modulating unit 0 would make everything black.
    Rgba got = drawAndRead(0.0f, 0.0f, 0.0f, 0.25f);
    EXPECT_TRUE(pixelNear(got, {64, 0, 191, 255}, 2));
    glDeleteTextures(1, &red.glName);
    glDeleteTextures(1, &blue.glName);
}

TEST_F(CombinerTest, CombineWordsFirstMatchWins) {
    Texture layer = makeSolidTexture(4, 4, {64, 64, 64, 128});
    struct Case {
        uint32_t combine;
        Rgba expected; // previous is (128, 128, 128, 255)
    } cases[] = {
        {BRIX_COMBINE_REPLACE, {128, 128, 128, 255}}, // the layer does not show
        {BRIX_COMBINE_MODULATE, {32, 32, 32, 128}},
        {BRIX_COMBINE_ADD | BRIX_COMBINE_MODULATE, {192, 192, 192, 255}}, // add wins
        {BRIX_COMBINE_ADD_SIGNED | BRIX_COMBINE_MODULATE | BRIX_COMBINE_INTERPOLATE,
         {32, 32, 32, 128}}, // modulate wins over add-signed and interpolate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "combine 0x" << std::hex << c.combine);
        brixBindLayers(&white, 0, &layer, 0, nullptr, 0, nullptr, 0, c.combine, 0, 0);
        EXPECT_TRUE(pixelNear(drawAndRead(0.5f, 0.5f, 0.5f, 1.0f), c.expected, 2));
    }
    glDeleteTextures(1, &layer.glName);
}

TEST_F(CombinerTest, LayerWithCombineZeroLeavesThePictureUnchanged) {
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
    testWritePng("render_layer_combine0.png", layered.data(), 640, 360);
    EXPECT_TRUE(plain == layered);
    glDeleteTextures(1, &base.glName);
    glDeleteTextures(1, &layer.glName);
}

TEST_F(CombinerTest, FullscreenQuadFeedsUnitsZeroAndOne) {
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

TEST_F(TextureUnitTest, LayerSetsCombinerStateAndLeavesItsUnitActive) {
    Texture tex = makeSolidTexture(4, 4, {255, 255, 255, 255});
    tex.scaleS = 0.5f;
    glMatrixMode(GL_PROJECTION);
    brixBindLayer(GL_TEXTURE2_ARB, &tex, 0, 0x2000, 0x2000);
    EXPECT_EQ(getInt(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE2_ARB);
    EXPECT_EQ(getInt(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(envParameter(GL_TEXTURE_ENV_MODE), GL_COMBINE_ARB);
    EXPECT_EQ(envParameter(GL_COMBINE_RGB_ARB), GL_INTERPOLATE_ARB);
    EXPECT_EQ(envParameter(GL_COMBINE_ALPHA_ARB), GL_REPLACE) << "the alpha word decides";
    EXPECT_EQ(envParameter(GL_SOURCE0_RGB_ARB), GL_PREVIOUS_ARB);
    EXPECT_EQ(envParameter(GL_SOURCE1_RGB_ARB), GL_TEXTURE);
    EXPECT_EQ(envParameter(GL_SOURCE2_RGB_ARB), GL_PRIMARY_COLOR_ARB);
    EXPECT_EQ(envParameter(GL_OPERAND2_RGB_ARB), GL_SRC_ALPHA);
    GLfloat envColour[4];
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, envColour);
    EXPECT_EQ(envColour[0] + envColour[1] + envColour[2] + envColour[3], 4.0f);
    GLfloat m[16];
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_EQ(m[0], 0.5f);

    brixBindLayer(GL_TEXTURE2_ARB, &tex, 0, 0x4000, 0x1000);
    EXPECT_EQ(envParameter(GL_COMBINE_RGB_ARB), GL_DOT3_RGB_ARB);
    EXPECT_EQ(envParameter(GL_COMBINE_ALPHA_ARB), GL_MODULATE);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDeleteTextures(1, &tex.glName);
}

TEST_F(TextureUnitTest, LayersWithoutLayersLeaveUnitsOneToThreeAlone) {
    Texture base = makeSolidTexture(4, 4, {255, 255, 255, 255});
    Texture second = makeSolidTexture(4, 4, {255, 255, 255, 255});
    brixBindTexturePair(&base, 0, &second, 0, BRIX_COMBINE_ADD);
    brixBindLayers(&base, 0, nullptr, 0, nullptr, 0, nullptr, 0, BRIX_COMBINE_MODULATE,
                   BRIX_COMBINE_MODULATE, BRIX_COMBINE_MODULATE);
    EXPECT_EQ(getInt(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    EXPECT_EQ(envParameter(GL_TEXTURE_ENV_MODE), GL_COMBINE_ARB);
    EXPECT_EQ(envParameter(GL_COMBINE_RGB_ARB), GL_MODULATE);
    EXPECT_EQ(envParameter(GL_SOURCE1_RGB_ARB), GL_PRIMARY_COLOR_ARB);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(getInt(GL_TEXTURE_BINDING_2D), (GLint)second.glName);
    EXPECT_EQ(envParameter(GL_COMBINE_RGB_ARB), GL_ADD);
    glActiveTextureARB(GL_TEXTURE2_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDeleteTextures(1, &base.glName);
    glDeleteTextures(1, &second.glName);
}

} // namespace
