/*
 * Checks the render layer's frame-level GL state against what the GL itself reports: the output
 * viewport and its letterboxing, the mapping of render flag words onto culling, depth, blending
 * and shading, the alpha and stencil state that outlives a word, the reset done by brixBeginFrame,
 * the background clear, push/pop brackets and the 2D set-up. The render layer caches GL state, so
 * any test that changes GL directly first calls brixForgetRenderState, or the layer could skip a
 * call it thinks is already made. The globals currentTarget, the screen and window sizes and the
 * frame counters are shared with the layer and are set or restored by the tests themselves.
 */
#include "render/frame.h"

#include "app/app.h"
#include "devtools/overlay.h"
#include "core/settings.h"
#include "render/camera.h"
#include "render/passes.h"
#include "render/state.h"
#include "render/texunit.h"
#include "render_fixture.h"
#include "support/gl_context.h"

namespace {

// Reads one integer GL state value; v stays 0 if the query writes nothing.
GLint getInt(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

struct Viewport {
    int x, y, width, height;
};

// Returns the GL viewport in GL_VIEWPORT's order: x, y, width, height.
Viewport glViewportNow() {
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    return {v[0], v[1], v[2], v[3]};
}

// A viewport set behind the render layer's back, which it must notice and replace.
void strayViewport() {
    // A rectangle no case expects, so a setter that trusted a cached viewport and skipped
    // glViewport would fail the check that follows.
    glViewport(1, 2, 3, 4);
    // Drops the layer's cache so it cannot assume its last viewport is still set.
    brixForgetRenderState();
}

// Each field is compared separately so a failure names the wrong one.
void expectViewport(Viewport expected) {
    Viewport v = glViewportNow();
    EXPECT_EQ(v.x, expected.x);
    EXPECT_EQ(v.y, expected.y);
    EXPECT_EQ(v.width, expected.width);
    EXPECT_EQ(v.height, expected.height);
}

using FrameTest = RenderTest;

// Every operation that sets the output viewport must land on the same rectangle.
TEST_F(FrameTest, OutputViewportLetterboxesTheWindowAndFitsTargets) {
    // aspect is the window's shape given to testSetAspect; target selects whether currentTarget
    // points at a texture. Worked numbers: at 4:3 the 640-pixel width gives a 16:9 height of 640 ×
    // 9 / 16 = 360, leaving (480 − 360) / 2 = 60 above and below; at 32:9 the picture takes 640 ×
    // (16/9) / (32/9) = 320 pixels, centred at (640 − 320) / 2 = 160.
    struct Case {
        const char* what;
        float aspect;
        bool target;
        Viewport expected;
    } cases[] = {
        {"window 4:3", 4.0f / 3.0f, false, {0, 60, 640, 360}},
        {"window 16:9", 16.0f / 9.0f, false, {0, 0, 640, 480}},
        // Wider than 16:9 (a window's own shape): the full height, bars beside.
        {"window 32:9", 32.0f / 9.0f, false, {160, 0, 320, 480}},
        {"512 x 512 target at 0.625 x 0.46875", 4.0f / 3.0f, true, {0, 0, 320, 240}},
    };
    // The expected 320 x 240 rectangle is 512 × 0.625 by 512 × 0.46875, placed at the origin with
    // no bars.
    Texture target = {0, 0.625f, 0.46875f, 1.0f, 512, 512, BRIX_TU_NO_MIPMAPS};
    Camera cam = brixDefaultCamera(2.0f);
    // Each of the four setters is preceded by its own stray viewport, so each one is shown to set
    // the rectangle itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testSetAspect(c.aspect);
        currentTarget = c.target ? &target : nullptr;
        strayViewport();
        brixSetViewport();
        expectViewport(c.expected);
        strayViewport();
        brixSetOrtho2D();
        expectViewport(c.expected);
        strayViewport();
        brixApplyCamera(&cam);
        expectViewport(c.expected);
        strayViewport();
        brixClearFrame(&colorBlack);
        expectViewport(c.expected);
    }
}

// A window larger than the GL draws holds a smaller screen in its middle: the picture is
// letterboxed within that screen, and clearing around the picture blackens the whole rest
// of the window, not just the screen's bars.
TEST_F(FrameTest, AScreenSmallerThanItsWindowIsDrawnInItsMiddleWithBlackAround) {
    // Only width and height are saved; the offsets and window size are put back to zero at the
    // end, and since only EXPECT checks are used that restore always runs.
    const int savedW = screenWidth, savedH = screenHeight;
    screenWidth = 480;
    screenHeight = 360;
    screenX = 80;
    screenY = 60;
    windowPixelWidth = 640;
    windowPixelHeight = 480;
    testSetAspect(4.0f / 3.0f); // the screen's own shape: a 480 x 270 band
    fillWindow({255, 255, 255, 255});
    strayViewport();
    brixSetViewport();
    // 480 × 9 / 16 = 270 rows, (360 − 270) / 2 = 45 rows of bar, so the band starts at 60 + 45 =
    // 105 and at the screen's x of 80.
    expectViewport({80, 105, 480, 270});
    // The white fill shows anything this clear misses; the band itself is left untouched.
    brixClearOutsideViewport(1);
    struct Probe {
        const char* where;
        int x, y;
        bool picture;
    } probes[] = {
        {"window's lower-left corner", 0, 0, false},
        {"window's upper-right corner", 639, 479, false},
        {"left of the screen", 79, 240, false},
        {"right of the screen", 560, 240, false},
        {"below the screen", 320, 59, false},
        {"the screen's bar below the band", 320, 104, false},
        {"the screen's bar above the band", 320, 375, false},
        {"the band's lower-left pixel", 80, 105, true},
        {"the band's upper-right pixel", 559, 374, true},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.where);
        // Outside the band every channel, alpha too, must be cleared to 0; inside it the white
        // fill, alpha 255, stays.
        int level = p.picture ? 255 : 0;
        EXPECT_TRUE(pixelNear(readPixel(p.x, p.y), {level, level, level, level}, 0));
    }
    screenWidth = savedW;
    screenHeight = savedH;
    screenX = screenY = 0;
    windowPixelWidth = windowPixelHeight = 0;
    testSetAspect(4.0f / 3.0f);
}

// One row of expected GL state after a single render flag word.
struct FlagCase {
    uint32_t flags;
    bool cull;
    GLenum cullFace; // checked only with culling on
    bool depthTest;
    bool depthWrite;
    GLenum depthFunc;
    bool blend;
    GLenum blendSource, blendDestination; // checked only with blending on
    GLenum shade;
};

TEST_F(FrameTest, RenderFlagWordSetsCullingDepthBlendAndShading) {
    // Throughout the table, every row with blending on expects GL_LEQUAL and every row with it off
    // expects GL_LESS; combined rows show precedence, e.g. 0x80 alone culls front faces while 0x80
    // | 0x40 turns culling off.
    const FlagCase cases[] = {
        {0x0, true, GL_BACK, true, true, GL_LESS, false, 0, 0, GL_SMOOTH},
        // Bits of other consumers: DOT3, texture-unit and mesh bits change nothing here.
        {0x4000, true, GL_BACK, true, true, GL_LESS, false, 0, 0, GL_SMOOTH},
        {0x0C00003F | 0x03800000, true, GL_BACK, true, true, GL_LESS, false, 0, 0, GL_SMOOTH},
        {0x400 | 0x1000, true, GL_BACK, true, true, GL_LEQUAL, true, GL_ONE, GL_ONE, GL_SMOOTH},
        {0x100 | 0x200, true, GL_BACK, false, false, GL_LESS, false, 0, 0, GL_SMOOTH},
        {0x200, true, GL_BACK, true, false, GL_LESS, false, 0, 0, GL_SMOOTH},
        {0x100, true, GL_BACK, false, false, GL_LESS, false, 0, 0, GL_SMOOTH},
        {0x80 | 0x40, false, 0, true, true, GL_LESS, false, 0, 0, GL_SMOOTH},
        {0x80, true, GL_FRONT, true, true, GL_LESS, false, 0, 0, GL_SMOOTH},
        {0x541, false, 0, false, false, GL_LEQUAL, true, GL_ONE, GL_ONE, GL_SMOOTH},
        {0x800, true, GL_BACK, true, true, GL_LEQUAL, true, GL_ZERO, GL_ONE_MINUS_SRC_COLOR,
         GL_SMOOTH},
        {0x1000, true, GL_BACK, true, true, GL_LEQUAL, true, GL_ZERO, GL_SRC_COLOR, GL_SMOOTH},
        {0x2000, true, GL_BACK, true, true, GL_LEQUAL, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
         GL_SMOOTH},
        {0x40000000 | 0x20000000 | 0x40000, true, GL_BACK, true, true, GL_LEQUAL, true,
         GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA, GL_SMOOTH},
        {0x20000000 | 0x40000, true, GL_BACK, true, true, GL_LEQUAL, true, GL_DST_ALPHA,
         GL_ONE_MINUS_DST_ALPHA, GL_SMOOTH},
        {0x40000, true, GL_BACK, true, true, GL_LEQUAL, true, GL_ONE, GL_ONE_MINUS_SRC_COLOR,
         GL_SMOOTH},
        {0x8000, true, GL_BACK, true, true, GL_LESS, false, 0, 0, GL_FLAT},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flags 0x" << std::hex << c.flags);
        // Start from the opposite of the expectation so every field is really written.
        brixSetRenderFlags(BRIX_RF_NO_CULL | BRIX_RF_NO_DEPTH | BRIX_RF_NO_DEPTH_WRITE |
                           BRIX_RF_FLAT | BRIX_RF_BLEND_ALPHA);
        // This second word turns culling back on but for front faces and switches to additive
        // blending, so the cull mode and blend factors differ from most rows' expectations before
        // the word under test.
        brixSetRenderFlags(BRIX_RF_CULL_FRONT | BRIX_RF_BLEND_ADD);
        brixSetRenderFlags(c.flags);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.cull);
        // The cull mode is only compared with culling on; with it off the word may leave the
        // priming word's mode in place.
        if (c.cull) {
            EXPECT_EQ(getInt(GL_CULL_FACE_MODE), (GLint)c.cullFace);
        }
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), c.depthTest);
        // GL reports the depth mask as a boolean, so the expectation is turned into GL_TRUE or
        // GL_FALSE.
        EXPECT_EQ(getInt(GL_DEPTH_WRITEMASK), c.depthWrite ? GL_TRUE : GL_FALSE);
        // The depth function is checked even on rows with the depth test off: every word is
        // expected to set one.
        EXPECT_EQ(getInt(GL_DEPTH_FUNC), (GLint)c.depthFunc);
        EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend);
        if (c.blend) {
            EXPECT_EQ(getInt(GL_BLEND_SRC), (GLint)c.blendSource);
            EXPECT_EQ(getInt(GL_BLEND_DST), (GLint)c.blendDestination);
        }
        EXPECT_EQ(getInt(GL_SHADE_MODEL), (GLint)c.shade);
    }
}

// Draws a quad of the given colour over the picture band with the 2D set-up.
void drawQuad(float r, float g, float b, float a) {
    // Callers set up 2D first; the quad then covers the picture band.
    brixColor4f(r, g, b, a);
    brixDrawFullscreenQuad();
}

TEST_F(FrameTest, AlphaTestStaysAfterTransparencyUntilTheNextFrame) {
    // Before any transparent word the function is GL_ALWAYS, so an enabled alpha test still passes
    // every fragment.
    EXPECT_EQ(getInt(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
    brixSetRenderFlags(BRIX_RF_BLEND_ALPHA);
    // A later word of 0 does not undo what the alpha-blending word set: the test stays on with
    // GL_GREATER.
    brixSetRenderFlags(0);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(getInt(GL_ALPHA_TEST_FUNC), GL_GREATER);

    // A bracket that switches it off gives the enable back, and the function stays.
    brixPushState();
    brixDisable(BRIX_CAP_ALPHA_TEST);
    // Popping restores the enable cleared inside the bracket.
    brixPopState();
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));

    // In pixels: a fragment with alpha 0 is rejected under a later opaque word...
    fillWindow({0, 0, 0, 0});
    brixBegin2D(0);
    // The quad's alpha of 0 fails the GL_GREATER test, so the pixel keeps the cleared black.
    drawQuad(1, 1, 1, 0);
    EXPECT_TRUE(pixelNear(readPixel(320, 240), {0, 0, 0, 0}, 0));
    // ...and passes again after the next frame begins.
    brixBeginFrame(nullptr);
    // A new frame puts the function back to GL_ALWAYS, which is why the same quad now lands.
    EXPECT_EQ(getInt(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
    brixBegin2D(0);
    drawQuad(1, 1, 1, 0);
    // With no blending the quad's own alpha of 0 is written as is.
    EXPECT_TRUE(pixelNear(readPixel(320, 240), {255, 255, 255, 0}, 0));
}

TEST_F(FrameTest, StencilWordSetsDecrementOnPassAndLaterWordsKeepIt) {
    // Switched off directly so the next check shows the word turning it on.
    glDisable(GL_STENCIL_TEST);
    brixSetRenderFlags(BRIX_RF_STENCIL_DECREMENT);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(getInt(GL_STENCIL_FUNC), GL_ALWAYS);
    // The reference is not checked: GL reports it clamped to the stencil bits, and the
    // window (like the show's) has none.
    GLdouble mask = 0; // all ones does not fit a signed integer query
    glGetDoublev(GL_STENCIL_VALUE_MASK, &mask);
    // 4294967295 is 2^32 − 1, all 32 bits of the mask set.
    EXPECT_EQ(mask, 4294967295.0);
    EXPECT_EQ(getInt(GL_STENCIL_FAIL), GL_KEEP);
    EXPECT_EQ(getInt(GL_STENCIL_PASS_DEPTH_FAIL), GL_KEEP);
    EXPECT_EQ(getInt(GL_STENCIL_PASS_DEPTH_PASS), GL_DECR);
    // A later word of 0 leaves the stencil test on; only the next frame turns it off.
    brixSetRenderFlags(0);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    brixBeginFrame(nullptr);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

TEST_F(FrameTest, BeginFrameReturnsGlToTheDefaultState) {
    // Dirty everything the reset covers.
    glFrontFace(GL_CW);
    glCullFace(GL_FRONT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glEnable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_GREATER);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_Q);
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_FLAT);
    glDisable(GL_NORMALIZE);
    glEnable(GL_AUTO_NORMAL);
    glDisable(GL_ALPHA_TEST);
    glAlphaFunc(GL_LESS, 0.5f);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DITHER);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_STENCIL_TEST);
    glEnable(GL_CLIP_PLANE3);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
    GLfloat odd[4] = {0.3f, 0.3f, 0.3f, 0.3f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, odd);
    glMaterialf(GL_BACK, GL_SHININESS, 20.0f);
    // A target, nonzero counters and a stray viewport are set too, so the reset of each can be
    // seen.
    Texture target = {0, 0.5f, 0.5f, 1.0f, 64, 64, BRIX_TU_NO_MIPMAPS};
    currentTarget = &target;
    frameVertexCount = 7;
    framePolygonCount = 9;
    unsigned frameBefore = frameNumber;
    glViewport(1, 2, 3, 4);
    // All of it behind the render layer's back.
    brixForgetRenderState();

    // Passing null asks for no clear, which is why the stray viewport must survive below.
    brixBeginFrame(nullptr);

    EXPECT_EQ(getInt(GL_FRONT_FACE), GL_CCW);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(getInt(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(getInt(GL_DEPTH_FUNC), GL_LEQUAL);
    for (GLenum gen : {GL_TEXTURE_GEN_Q, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T})
        EXPECT_FALSE(glIsEnabled(gen));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(getInt(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    EXPECT_FALSE(glIsEnabled(GL_AUTO_NORMAL));
    // Enabled, but GL_ALWAYS with a reference of 0 passes every fragment until a transparent word
    // changes the function.
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(getInt(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
    GLfloat ref = -1;
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    EXPECT_EQ(ref, 0.0f);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_FALSE(glIsEnabled(GL_DITHER));
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE3));
    EXPECT_EQ(getInt(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // A sum of 4 expects opaque white after the odd colour set above.
    EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f);
    EXPECT_EQ(getInt(GL_DEPTH_WRITEMASK), GL_TRUE);
    GLint mask[4];
    glGetIntegerv(GL_COLOR_WRITEMASK, mask);
    // GL_TRUE is 1, so a sum of 4 means all four channels are writable again.
    EXPECT_EQ(mask[0] + mask[1] + mask[2] + mask[3], 4);
    GLfloat material[4];
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, material);
    // 0.8 and 1.0 are the GL's default diffuse values and 0 its default shininess; the back face
    // is read to show both faces were reset.
    EXPECT_FLOAT_EQ(material[0], 0.8f);
    EXPECT_FLOAT_EQ(material[3], 1.0f);
    glGetMaterialfv(GL_BACK, GL_SHININESS, material);
    EXPECT_EQ(material[0], 0.0f);

    EXPECT_EQ(frameVertexCount, 0);
    EXPECT_EQ(framePolygonCount, 0);
    // Exactly one frame is counted per brixBeginFrame.
    EXPECT_EQ(frameNumber, frameBefore + 1);
    EXPECT_EQ(currentTarget, nullptr);
    // A null background clears nothing and sets no viewport.
    expectViewport({1, 2, 3, 4});
}

TEST_F(FrameTest, BeginFrameWithNullClearsNothing) {
    fillWindow({10, 20, 30, 40});
    brixBeginFrame(nullptr);
    // Even the fill's alpha of 40 survives, so nothing at all was written.
    EXPECT_TRUE(pixelNear(readPixel(320, 240), {10, 20, 30, 40}, 0));
}

// The clear wipes the whole back buffer; only a colour other than the shared black object
// is added on top, and only inside the picture band.
TEST_F(FrameTest, ClearFrameAddsOnlyColoursOtherThanTheSharedBlack) {
    // Equal in value to the shared black but a different object: the outcomes below differ only by
    // which object is passed.
    const Color4 otherBlack = {0.0f, 0.0f, 0.0f, 1.0f};
    const Color4 dimRed = {0.5f, 0.0f, 0.0f, 1.0f};
    struct Case {
        const char* what;
        const Color4* background;
        Rgba band;
    } cases[] = {
        {"the shared black", &colorBlack, {0, 0, 0, 0}},
        {"an equal black elsewhere", &otherBlack, {0, 0, 0, 255}},
        {"dim red", &dimRed, {128, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fillWindow({255, 255, 255, 255});
        brixBeginFrame(c.background);
        EXPECT_TRUE(pixelNear(readPixel(320, 240), c.band, 1));
        // (320, 30) lies in the lower bar and (5, 470) in the upper one; both must stay fully
        // cleared, alpha included, whatever the colour.
        EXPECT_TRUE(pixelNear(readPixel(320, 30), {0, 0, 0, 0}, 0)) << "letterbox bar";
        EXPECT_TRUE(pixelNear(readPixel(5, 470), {0, 0, 0, 0}, 0)) << "letterbox bar";
        // The add happens inside a bracket: the frame's own state is untouched.
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    }
}

TEST_F(FrameTest, PushPopRestoresEnablesAndMatricesButNotBlendFactors) {
    // Blending is on before the bracket, so the pop must turn it back on.
    brixSetRenderFlags(BRIX_RF_BLEND_ADD);
    brixMatrixMode(BRIX_PROJECTION);
    brixLoadIdentity();
    brixMatrixMode(BRIX_MODELVIEW);
    brixLoadIdentity();
    brixSetViewport(); // (0, 60, 640, 360)

    brixPushState();
    EXPECT_EQ(getInt(GL_MATRIX_MODE), GL_MODELVIEW);
    brixDisable(BRIX_CAP_BLEND);
    // Changed inside the bracket and, as checked after the pop, not given back.
    brixBlendFunc(BRIX_FACTOR_ZERO, BRIX_FACTOR_SRC_COLOR);
    brixEnable(BRIX_CAP_FOG);
    Texture small = {0, 1.0f, 1.0f, 1.0f, 10, 10, BRIX_TU_NO_MIPMAPS};
    currentTarget = &small;
    // The target-sized viewport set inside the bracket must not outlast it.
    brixSetViewport(); // (0, 0, 10, 10)
    currentTarget = nullptr;
    brixColor4f(0.5f, 0.5f, 0.5f, 0.5f);
    // A draw inside the bracket, so whatever state the quad changes must also be undone by the
    // pop.
    brixDrawFullscreenQuad();
    brixMatrixMode(BRIX_PROJECTION);
    // Each matrix stack is changed inside the bracket; the checks after the pop read the scale in
    // m[0] and the translations in m[12] and m[13].
    brixScalef(2.0f, 2.0f, 2.0f);
    brixMatrixMode(BRIX_TEXTURE);
    brixTranslatef(1.0f, 0.0f, 0.0f);
    brixMatrixMode(BRIX_MODELVIEW);
    brixTranslatef(0.0f, 3.0f, 0.0f);
    brixPopState();

    EXPECT_EQ(getInt(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_EQ(getInt(GL_BLEND_SRC), GL_ZERO) << "the colour-buffer group is not saved";
    expectViewport({0, 60, 640, 360});
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // The current colour is restored: red reads 1.0, not the bracket's 0.5.
    EXPECT_EQ(colour[0], 1.0f);
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_EQ(m[0], 1.0f);
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    EXPECT_EQ(m[12], 0.0f);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[13], 0.0f);
}

TEST_F(FrameTest, Begin2DDrawsFlatOverTheBandWithoutDepthOrCulling) {
    fillWindow({0, 0, 0, 0});
    glEnable(GL_FOG);
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_GEN_S);
    // A depth of 0 everywhere makes a GL_LESS or GL_LEQUAL test reject every fragment; the clear
    // depth is set back to 1 so later clears are unaffected.
    glClearDepth(0.0); // a depth test would reject everything
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    brixForgetRenderState();
    brixBegin2D(BRIX_RF_CULL_FRONT); // front culling asked for, but no culling wins
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(getInt(GL_DEPTH_WRITEMASK), GL_FALSE);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
    EXPECT_EQ(getInt(GL_MATRIX_MODE), GL_MODELVIEW);
    // A clockwise quad is drawn too: no culling in 2D.
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    // The vertices run clockwise as seen on screen, so back-face culling would drop this quad.
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(-1, 1);
    glVertex2f(1, 1);
    glVertex2f(1, -1);
    glEnd();
    // The band's rows run from 60 to 419: rows 61 and 418 lie just inside it, 58 and 421 just
    // outside, so the quad's −1..1 maps exactly onto the band.
    EXPECT_TRUE(pixelNear(readPixel(320, 61), {0, 255, 0, 255}, 0));
    EXPECT_TRUE(pixelNear(readPixel(320, 418), {0, 255, 0, 255}, 0));
    EXPECT_TRUE(pixelNear(readPixel(320, 58), {0, 0, 0, 0}, 0));
    EXPECT_TRUE(pixelNear(readPixel(320, 421), {0, 0, 0, 0}, 0));
}

} // namespace
