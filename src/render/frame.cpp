/*
 * Sets the GL state a frame starts from, clears and fills the background, turns the render-flag
 * word into cull, depth, blend, shading and stencil state, and finds the area the picture goes
 * into. The viewport follows currentTarget each time brixSetViewport runs, so clears and 2D
 * set-ups use whichever target is set at that moment. brixPushState and brixPopState go in pairs
 * over the texture, projection and modelview stacks.
 */
#include "render/frame.h"

#include "core/settings.h"
#include "render/glstate.h"
#include "render/immediate.h"
#include "render/state.h"

const Color4 colorBlack = {0.0f, 0.0f, 0.0f, 1.0f};
const Color4 colorWhite = {1.0f, 1.0f, 1.0f, 1.0f};
const Texture* currentTarget = nullptr;
unsigned frameNumber = 0;
int frameVertexCount = 0;
int framePolygonCount = 0;

void brixOutputViewport(int* x, int* y, int* width, int* height) {
    // A target: only its used part, e.g. 512 texels wide with scaleS 0.75 gives a width of 384.
    if (currentTarget) {
        *x = 0;
        *y = 0;
        *width = (int)(currentTarget->width * currentTarget->scaleS);
        *height = (int)(currentTarget->height * currentTarget->scaleT);
        return;
    }
    // The window's band: with aspectFactor 0.75 and screenHeight 1200 the height is 900, starting
    // 150 rows above screenY. In the wider case the leftover width is halved, and an odd column
    // goes to the right.
    if (aspectFactor > 1.0f) {
        // Wider than 16:9 (a window's own shape): bars beside the picture instead.
        *width = (int)brixPictureWidth();
        *x = screenX + (screenWidth - *width) / 2;
        *y = screenY;
        *height = screenHeight;
        return;
    }
    *x = screenX;
    *y = screenY + (int)((1.0f - aspectFactor) * screenHeight * 0.5);
    *width = screenWidth;
    *height = (int)(screenHeight * aspectFactor);
}

void brixSetViewport() {
    int x, y, width, height;
    brixOutputViewport(&x, &y, &width, &height);
    glsViewport(x, y, width, height);
}

static void disableTexGen() {
    glsDisable(GL_TEXTURE_GEN_Q);
    glsDisable(GL_TEXTURE_GEN_R);
    glsDisable(GL_TEXTURE_GEN_S);
    glsDisable(GL_TEXTURE_GEN_T);
}

void brixBeginFrame(const Color4* background) {
    glsFrontFace(GL_CCW);
    glsEnable(GL_CULL_FACE);
    glsCullFace(GL_BACK);

    glsDisable(GL_LIGHTING);
    glsDisable(GL_BLEND);
    glsDisable(GL_FOG);
    glsEnable(GL_DEPTH_TEST);
    glsDepthFunc(GL_LEQUAL);

    disableTexGen();
    glsDisable(GL_TEXTURE_1D);
    glsDisable(GL_TEXTURE_2D);

    glsShadeModel(GL_SMOOTH);
    glsEnable(GL_NORMALIZE);
    glsDisable(GL_AUTO_NORMAL);

    // The alpha test stays on but passes everything, so each frame undoes here the GREATER 0 test
    // that BRIX_RF_BLEND_ALPHA sets.
    glsEnable(GL_ALPHA_TEST);
    glsAlphaFunc(GL_ALWAYS, 0.0f);

    glsDisable(GL_COLOR_MATERIAL);
    glsDisable(GL_DITHER);
    glsDisable(GL_LINE_SMOOTH);
    glsEnable(GL_POLYGON_SMOOTH);
    glsDisable(GL_POINT_SMOOTH);
    glsDisable(GL_SCISSOR_TEST);
    glsDisable(GL_STENCIL_TEST);
    glsDisable(GL_LINE_STIPPLE);
    glsDisable(GL_LOGIC_OP);

    glsHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    for (int i = 0; i < 6; i++)
        glsDisable(GL_CLIP_PLANE0 + i);

    brixColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glsDepthMask(true);
    glsColorMask(true);

    glsMaterialDefaults();

    if (fsaaEnabled == 1) glsEnable(GL_MULTISAMPLE_ARB);

    if (background) brixClearFrame(background);

    frameVertexCount = 0;
    framePolygonCount = 0;
    frameNumber++;
    currentTarget = nullptr;
}

// glClear ignores the viewport, and the scissor test is off after brixBeginFrame, so the whole
// buffer goes to black with alpha 0 and depth 1. Any other colour is then added inside the
// viewport only, which leaves the bars black.
void brixClearFrame(const Color4* background) {
    brixSetViewport();
    glsClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glsClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Identity, not equality: only the shared constant means "nothing to add".
    if (background == &colorBlack) return;

    // After the pop the switches and matrices are back, but the ONE, ONE blend factors stay set.
    brixPushState();
    brixSetOrtho2D();
    glsDisable(GL_FOG);
    glsDisable(GL_TEXTURE_2D);
    glsDisable(GL_CULL_FACE);
    glsDisable(GL_DEPTH_TEST);
    glsDisable(GL_LIGHTING);
    glsEnable(GL_BLEND);
    glsBlendFunc(GL_ONE, GL_ONE);
    brixColor4f(background->r, background->g, background->b, background->a);
    brixDrawFullscreenQuad();
    brixPopState();
}

void brixSetRenderFlags(uint32_t flags) {
    // Bits outside renderFlagMask are dropped, so other consumers' bits in the same word do
    // nothing here.
    uint32_t f = flags & renderFlagMask;

    if (f & BRIX_RF_NO_CULL) {
        glsDisable(GL_CULL_FACE);
    } else {
        glsEnable(GL_CULL_FACE);
        glsCullFace((f & BRIX_RF_CULL_FRONT) ? GL_FRONT : GL_BACK);
    }

    if (f & BRIX_RF_NO_DEPTH)
        glsDisable(GL_DEPTH_TEST);
    else
        glsEnable(GL_DEPTH_TEST);
    // LESS unless a blend mode matches below; that sets LEQUAL, so a blended layer at exactly the
    // stored depth still passes.
    glsDepthFunc(GL_LESS);
    // 0x100 turns off both the test and the writes; 0x200 keeps the test and turns off only the
    // writes.
    glsDepthMask(!(f & (BRIX_RF_NO_DEPTH | BRIX_RF_NO_DEPTH_WRITE)));

    // First match wins; the order is part of the word's meaning (add beats multiply).
    static const struct {
        uint32_t bit;
        GLenum source, destination;
    } blendModes[] = {
        {BRIX_RF_BLEND_ADD, GL_ONE, GL_ONE},
        {BRIX_RF_BLEND_DARKEN, GL_ZERO, GL_ONE_MINUS_SRC_COLOR},
        {BRIX_RF_BLEND_MULTIPLY, GL_ZERO, GL_SRC_COLOR},
        {BRIX_RF_BLEND_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {BRIX_RF_BLEND_INV_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA},
        {BRIX_RF_BLEND_DST_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA},
        {BRIX_RF_BLEND_SCREEN, GL_ONE, GL_ONE_MINUS_SRC_COLOR},
    };
    bool blended = false;
    // E.g. ADD | MULTIPLY (0x1400) gives ONE, ONE, because ADD comes first.
    for (const auto& mode : blendModes) {
        if (!(f & mode.bit)) continue;
        glsEnable(GL_BLEND);
        glsBlendFunc(mode.source, mode.destination);
        glsDepthFunc(GL_LEQUAL);
        // Fragments with alpha 0 are discarded, so they write no depth either.
        if (mode.bit == BRIX_RF_BLEND_ALPHA) {
            // Never switched off again before the next frame begins.
            glsEnable(GL_ALPHA_TEST);
            glsAlphaFunc(GL_GREATER, 0.0f);
        }
        blended = true;
        break;
    }
    if (!blended) glsDisable(GL_BLEND);

    glsShadeModel((f & BRIX_RF_FLAT) ? GL_FLAT : GL_SMOOTH);

    // This only switches the stencil on: a word without the bit leaves the stencil state as it
    // was, until brixBeginFrame turns the test off.
    if (f & BRIX_RF_STENCIL_DECREMENT) {
        glsEnable(GL_STENCIL_TEST);
        glsStencilFunc(GL_ALWAYS, 1, 0xFFFFFFFFu);
        glsStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    }
}

// -1..1 on x and y fills the viewport; near 1 and far -1 make depth equal z rather than its
// negation.
void brixSetOrtho2D() {
    brixSetViewport();
    glsMatrixMode(GLS_TEXTURE);
    glsLoadIdentity();
    glsMatrixMode(GLS_PROJECTION);
    glsLoadIdentity();
    glsOrtho(-1.0, 1.0, -1.0, 1.0, 1.0, -1.0);
    glsMatrixMode(GLS_MODELVIEW);
    glsLoadIdentity();
}

void brixBegin2D(uint32_t flags) {
    // Culling and depth are forced off over the caller's flags, and shading is then forced smooth
    // whatever BRIX_RF_FLAT asked.
    brixSetRenderFlags(flags | BRIX_RF_NO_CULL | BRIX_RF_NO_DEPTH);
    glsDisable(GL_LIGHTING);
    glsDisable(GL_FOG);
    disableTexGen();
    glsShadeModel(GL_SMOOTH);
    glsDisable(GL_NORMALIZE);
    glsDisable(GL_AUTO_NORMAL);
    brixSetOrtho2D();
}

// The bracket keeps every switch and setting but the blend factors and the alpha function,
// which outlive it on purpose, and the three matrix stacks of the active unit.
void brixPushState() {
    glsPushState();
    glsMatrixMode(GLS_TEXTURE);
    glsPushMatrix();
    glsMatrixMode(GLS_PROJECTION);
    glsPushMatrix();
    glsMatrixMode(GLS_MODELVIEW);
    glsPushMatrix();
}

void brixPopState() {
    glsPopState();
    glsMatrixMode(GLS_TEXTURE);
    glsPopMatrix();
    glsMatrixMode(GLS_PROJECTION);
    glsPopMatrix();
    glsMatrixMode(GLS_MODELVIEW);
    glsPopMatrix();
}

// Corners run counter-clockwise from bottom left, so the quad faces front; units 0 and 1 both get
// (c + 1) / 2, e.g. corner (1, -1) samples (1, 0).
void brixDrawFullscreenQuad() {
    static const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    brixBegin(BRIX_QUADS);
    for (const auto& c : corners) {
        float s = (c[0] + 1.0f) * 0.5f, t = (c[1] + 1.0f) * 0.5f;
        brixMultiTexCoord2f(0, s, t);
        brixMultiTexCoord2f(1, s, t);
        brixVertex2f(c[0], c[1]);
    }
    brixEnd();
}
