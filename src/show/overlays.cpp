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

void glowChainPass(const TextureArray* chain, int squarings, float radius, int taps,
                   const Texture* tint) {
    brixCopyToTexture(&chain->levels[0]);
    brixPushState();
    for (int i = 0; i + 1 < chain->count; i++) {
        const Texture* source = &chain->levels[i];
        const Texture* destination = &chain->levels[i + 1];
        currentTarget = destination;
        brixSetOrtho2D();
        // The first tap replaces every pixel of the destination's area, so the lean
        // sequence has nothing to clear.
        if (!brixLeanPasses) {
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        if (i == 0)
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
        brixCopyToTexture(destination);
        if (i == 0 && squarings != 0) {
            for (int n = 0; n < squarings; n++) {
                brixBindTexture(destination, 0);
                glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
                glEnable(GL_BLEND);
                glBlendFunc(GL_ZERO, GL_SRC_COLOR);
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
            brixCopyToTexture(destination);
        }
    }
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
