#include "show/overlays.h"

#include <cmath>

#include "render/frame.h"
#include "render/gl.h"
#include "render/passes.h"
#include "render/texunit.h"
#include "core/math.h"

// Tile-field tables, built on the first call from the shared generator and kept.
static float scatterSin[1024];
static float scatterCos[1024];
static int scatterRandomInt[1024];
static float scatterRandomFloat[1024];
static int scatterTablesReady = 0;

// The taps of one level: source (tinted by tint when given) blurred around a circle of
// the given radius, their mean written over the current target's whole viewport.
static void drawTaps(const Texture* source, const Texture* destination, const Texture* tint,
                     float radius, int taps) {
    brixSetOrtho2D();
    if (tint)
        brixBindTexturePair(source, BRIX_TU_CLAMP, tint, BRIX_TU_CLAMP, BRIX_COMBINE_MODULATE);
    else
        brixBindTexture(source, BRIX_TU_CLAMP);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDepthMask(GL_FALSE);
    float c = (float)(1.0 / taps);
    glColor4f(c, c, c, c);
    for (int j = 0; j < taps; j++) {
        double angle = 2.0 * M_PI * j / taps;
        float os = (float)(sin(angle) * radius / destination->width);
        float ot = (float)(cos(angle) * radius / destination->height);
        if (j == 0) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
        }
        const float corners[4][4] = {
            {os, ot, -1, -1}, {1 + os, ot, 1, -1}, {1 + os, 1 + ot, 1, 1}, {os, 1 + ot, -1, 1}};
        glBegin(GL_POLYGON);
        for (const float* k : corners) {
            glMultiTexCoord2fARB(GL_TEXTURE0_ARB, k[0], k[1]);
            glMultiTexCoord2fARB(GL_TEXTURE1_ARB, k[0], k[1]);
            glVertex2f(k[2], k[3]);
        }
        glEnd();
    }
}

static void drawUnitQuad() {
    glBegin(GL_POLYGON);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
}

// The chain drawn in the back buffer's corner and copied out level by level: the literal
// sequence, and the way on drivers without framebuffer objects.
static void glowChainByCopies(const TextureArray* chain, int squarings, float radius, int taps,
                              const Texture* tint) {
    for (int i = 0; i + 1 < chain->count; i++) {
        const Texture* destination = &chain->levels[i + 1];
        currentTarget = destination;
        // The first tap replaces every pixel of the destination's area, so the lean
        // sequence has nothing to clear.
        if (!brixLeanPasses) {
            brixSetOrtho2D();
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        drawTaps(&chain->levels[i], destination, i == 0 ? tint : nullptr, radius, taps);
        brixCopyToTexture(destination);
        if (i == 0 && squarings != 0) {
            for (int n = 0; n < squarings; n++) {
                brixBindTexture(destination, 0);
                glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
                glEnable(GL_BLEND);
                glBlendFunc(GL_ZERO, GL_SRC_COLOR);
                drawUnitQuad();
            }
            brixCopyToTexture(destination);
        }
    }
}

// A texture of level 1's size and format for its taps, which are squared into level 1:
// a texture cannot be read while it is drawn into.
static Texture* tapScratch(const Texture* like) {
    static Texture scratch;
    if (scratch.glName && scratch.width == like->width && scratch.height == like->height)
        return &scratch;
    GLint format = GL_RGBA8;
    glBindTexture(GL_TEXTURE_2D, like->glName);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    GLuint name = scratch.glName;
    if (!name) glGenTextures(1, &name);
    scratch = *like;
    scratch.glName = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, format, like->width, like->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // Cleared once: bilinear filtering at the used area's edge reads one texel beyond it.
    brixBeginTarget(&scratch);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT | GL_ENABLE_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
    brixEndTarget(&scratch);
    return &scratch;
}

// Every level drawn straight into its texture: no copies and nothing drawn over the back
// buffer. The squarings multiply the taps by themselves through the combiners, up to
// four factors a pass, into level 1.
static void glowChainDirect(const TextureArray* chain, int squarings, float radius, int taps,
                            const Texture* tint) {
    for (int i = 0; i + 1 < chain->count; i++) {
        const Texture* destination = &chain->levels[i + 1];
        bool squared = i == 0 && squarings > 0;
        const Texture* tapTarget = squared ? tapScratch(destination) : destination;
        brixBeginTarget(tapTarget);
        drawTaps(&chain->levels[i], destination, i == 0 ? tint : nullptr, radius, taps);
        brixEndTarget(tapTarget);
        if (!squared) continue;
        // The literal sequence multiplies the copied taps into themselves: factors + 1 of
        // them. The first pass takes up to four, each further one a factor by blending.
        brixBeginTarget(destination);
        brixSetOrtho2D();
        int factors = squarings + 1, units = factors < 4 ? factors : 4;
        brixBindTexture(tapTarget, BRIX_TU_CLAMP);
        for (int u = 1; u < units; u++)
            brixBindLayer(GL_TEXTURE0_ARB + u, tapTarget, BRIX_TU_CLAMP, BRIX_COMBINE_MODULATE,
                          BRIX_COMBINE_MODULATE);
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glDisable(GL_BLEND);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        static const float corners[4][4] = {
            {0, 0, -1, -1}, {1, 0, 1, -1}, {1, 1, 1, 1}, {0, 1, -1, 1}};
        glBegin(GL_POLYGON);
        for (const float* k : corners) {
            for (int u = 0; u < units; u++)
                glMultiTexCoord2fARB(GL_TEXTURE0_ARB + u, k[0], k[1]);
            glVertex2f(k[2], k[3]);
        }
        glEnd();
        if (factors > units) {
            brixBindTexture(tapTarget, BRIX_TU_CLAMP);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ZERO, GL_SRC_COLOR);
            for (int n = units; n < factors; n++)
                drawUnitQuad();
        }
        brixEndTarget(destination);
    }
}

void glowChainPass(const TextureArray* chain, int squarings, float radius, int taps,
                   const Texture* tint) {
    // Level 0 holds the scene as drawn in the window, with its multisampling.
    brixCopyToTexture(&chain->levels[0]);
    brixPushState();
    if (brixUseFramebuffers())
        glowChainDirect(chain, squarings, radius, taps, tint);
    else
        glowChainByCopies(chain, squarings, radius, taps, tint);
    brixPopState();
}

void tileScatterPass(const Texture* source, const Texture* mask, int columns, int rows, float size,
                     float jitter, float phase, float scatter, float opacity, uint32_t flags) {
    if (!scatterTablesReady) {
        for (int i = 0; i < 1024; i++) {
            double angle = i / 1024.0 * 2.0 * M_PI - M_PI / 4.0;
            scatterSin[i] = (float)sin(angle);
            scatterCos[i] = (float)cos(angle);
            scatterRandomInt[i] = brixRandom();
            scatterRandomFloat[i] = brixRandomFloat();
        }
        scatterTablesReady = 1;
    }
    int p = (int)(1024.0f * phase);
    brixBegin2D(flags);
    brixBindTexturePair(source, 0, mask, BRIX_TU_CLAMP, BRIX_COMBINE_MODULATE);
    if (flags & BRIX_RF_BLEND_ALPHA)
        glColor4f(1.0f, 1.0f, 1.0f, opacity);
    else
        glColor4f(opacity, opacity, opacity, opacity);

    static const float maskCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glBegin(GL_QUADS);
    for (int row = 0; row < rows; row++) {
        for (int column = 0; column < columns; column++) {
            int cell = row * columns + column;
            int q = scatterRandomInt[(p + cell) & 1023];
            float jx = brixRandomFloat() * jitter +
                       (scatterRandomFloat[(cell + 182) & 1023] - 0.5f) * scatter;
            float jy = brixRandomFloat() * jitter +
                       (scatterRandomFloat[(cell + 627) & 1023] - 0.5f) * scatter;
            float s0 = (float)column / columns, s1 = (float)(column + 1) / columns;
            float t0 = (float)row / rows, t1 = (float)(row + 1) / rows;
            float cx = 2.0f * s0 - 1.0f + jx;
            float cy = 2.0f * t0 - 1.0f + jy;
            const float sourceCoords[4][2] = {{s0, t0}, {s1, t0}, {s1, t1}, {s0, t1}};
            for (int n = 0; n < 4; n++) {
                int k = (q + 256 * n) & 1023;
                glMultiTexCoord2fARB(GL_TEXTURE0_ARB, sourceCoords[n][0], sourceCoords[n][1]);
                glMultiTexCoord2fARB(GL_TEXTURE1_ARB, maskCoords[n][0], maskCoords[n][1]);
                glVertex2f(cx + size * scatterSin[k], cy + size * scatterCos[k]);
            }
        }
    }
    glEnd();
}

void brixDrawImageOverlay(const Texture* image, float offsetS, float offsetT, float zoom,
                          float scaleS, float scaleT, float angle, float opacity, uint32_t flags) {
    brixPushState();
    brixSetRenderFlags(flags);
    brixBindTexture(image, flags);
    brixBegin2D(flags);
    if (angle != 0.0f) glScalef(1.0f, 1.3333334f, 1.0f); // a NaN angle also stretches
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(image->scaleS, image->scaleT, 1.0f);
    glTranslatef(offsetS, offsetT, 0.0f);
    glTranslatef(0.5f, 0.5f, 0.0f);
    glScalef(scaleS / zoom, scaleT / zoom, 1.0f);
    glRotatef(angle, 0.0f, 0.0f, 1.0f);
    glTranslatef(-0.5f, -0.5f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    if (flags & BRIX_RF_BLEND_ALPHA)
        glColor4f(1.0f, 1.0f, 1.0f, opacity);
    else
        glColor4f(opacity, opacity, opacity, opacity);
    brixDrawFullscreenQuad();
    brixPopState();
}
