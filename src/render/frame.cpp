#include "render/frame.h"

#include "core/settings.h"
#include "render/gl.h"

const Color4 colorBlack = {0.0f, 0.0f, 0.0f, 1.0f};
const Color4 colorWhite = {1.0f, 1.0f, 1.0f, 1.0f};
const Texture* currentTarget = nullptr;
unsigned frameNumber = 0;
int frameVertexCount = 0;
int framePolygonCount = 0;

// current, point, polygon, polygon stipple, pixel mode, lighting, fog, depth, accum,
// stencil, viewport, enable, hint, list, texture. Line, transform, colour buffer,
// evaluator and scissor are left out on purpose: blend factors and the alpha function set
// inside a bracket outlive it.
static const GLbitfield pushedAttributes = 0x6AFFB;

void brixOutputViewport(int* x, int* y, int* width, int* height) {
    if (currentTarget) {
        *x = 0;
        *y = 0;
        *width = (int)(currentTarget->width * currentTarget->scaleS);
        *height = (int)(currentTarget->height * currentTarget->scaleT);
        return;
    }
    *x = 0;
    *y = (int)((1.0f - aspectFactor) * screenHeight * 0.5);
    *width = screenWidth;
    *height = (int)(screenHeight * aspectFactor);
}

void brixSetViewport() {
    int x, y, width, height;
    brixOutputViewport(&x, &y, &width, &height);
    glViewport(x, y, width, height);
}

static void disableTexGen() {
    glDisable(GL_TEXTURE_GEN_Q);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

void brixBeginFrame(const Color4* background) {
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    disableTexGen();
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);

    glShadeModel(GL_SMOOTH);
    glEnable(GL_NORMALIZE);
    glDisable(GL_AUTO_NORMAL);

    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_ALWAYS, 0.0f);

    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_DITHER);
    glDisable(GL_LINE_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_LOGIC_OP);

    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    for (int i = 0; i < 6; i++)
        glDisable(GL_CLIP_PLANE0 + i);

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    static const GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    static const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    static const GLfloat specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    static const GLfloat emission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);

    if (fsaaEnabled == 1) glEnable(GL_MULTISAMPLE_ARB);

    if (background) brixClearFrame(background);

    frameVertexCount = 0;
    framePolygonCount = 0;
    frameNumber++;
    currentTarget = nullptr;
}

void brixClearFrame(const Color4* background) {
    brixSetViewport();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Identity, not equality: only the shared constant means "nothing to add".
    if (background == &colorBlack) return;

    brixPushState();
    brixSetOrtho2D();
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(background->r, background->g, background->b, background->a);
    brixDrawFullscreenQuad();
    brixPopState();
}

void brixSetRenderFlags(uint32_t flags) {
    uint32_t f = flags & renderFlagMask;

    if (f & BRIX_RF_NO_CULL) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace((f & BRIX_RF_CULL_FRONT) ? GL_FRONT : GL_BACK);
    }

    if (f & BRIX_RF_NO_DEPTH)
        glDisable(GL_DEPTH_TEST);
    else
        glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask((f & (BRIX_RF_NO_DEPTH | BRIX_RF_NO_DEPTH_WRITE)) ? GL_FALSE : GL_TRUE);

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
    for (const auto& mode : blendModes) {
        if (!(f & mode.bit)) continue;
        glEnable(GL_BLEND);
        glBlendFunc(mode.source, mode.destination);
        glDepthFunc(GL_LEQUAL);
        if (mode.bit == BRIX_RF_BLEND_ALPHA) {
            // Never switched off again before the next frame begins.
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, 0.0f);
        }
        blended = true;
        break;
    }
    if (!blended) glDisable(GL_BLEND);

    glShadeModel((f & BRIX_RF_FLAT) ? GL_FLAT : GL_SMOOTH);

    if (f & BRIX_RF_STENCIL_DECREMENT) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 0xFFFFFFFFu);
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    }
}

void brixSetOrtho2D() {
    brixSetViewport();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, 1.0, -1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void brixBegin2D(uint32_t flags) {
    brixSetRenderFlags(flags | BRIX_RF_NO_CULL | BRIX_RF_NO_DEPTH);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    disableTexGen();
    glShadeModel(GL_SMOOTH);
    glDisable(GL_NORMALIZE);
    glDisable(GL_AUTO_NORMAL);
    brixSetOrtho2D();
}

void brixPushState() {
    glPushAttrib(pushedAttributes);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void brixPopState() {
    glPopAttrib();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void brixDrawFullscreenQuad() {
    static const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    glBegin(GL_QUADS);
    for (const auto& c : corners) {
        float s = (c[0] + 1.0f) * 0.5f, t = (c[1] + 1.0f) * 0.5f;
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, s, t);
        glMultiTexCoord2fARB(GL_TEXTURE1_ARB, s, t);
        glVertex2f(c[0], c[1]);
    }
    glEnd();
}
