#include "show/overlays.h"

#include <cmath>
#include <cstdlib>

#include "render/frame.h"
#include "render/immediate.h"
#include "render/state.h"
#include "render/textures.h"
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
    brixBegin2D(0);
    if (tint)
        brixBindTexturePair(source, BRIX_TU_CLAMP, tint, BRIX_TU_CLAMP, BRIX_COMBINE_MODULATE);
    else
        brixBindTexture(source, BRIX_TU_CLAMP);
    float c = (float)(1.0 / taps);
    brixColor4f(c, c, c, c);
    for (int j = 0; j < taps; j++) {
        double angle = 2.0 * M_PI * j / taps;
        float os = (float)(sin(angle) * radius / destination->width);
        float ot = (float)(cos(angle) * radius / destination->height);
        if (j == 0) {
            brixDisable(BRIX_CAP_BLEND);
        } else {
            brixEnable(BRIX_CAP_BLEND);
            brixBlendFunc(BRIX_FACTOR_ONE, BRIX_FACTOR_ONE);
        }
        const float corners[4][4] = {
            {os, ot, -1, -1}, {1 + os, ot, 1, -1}, {1 + os, 1 + ot, 1, 1}, {os, 1 + ot, -1, 1}};
        brixBegin(BRIX_POLYGON);
        for (const float* k : corners) {
            brixMultiTexCoord2f(0, k[0], k[1]);
            brixMultiTexCoord2f(1, k[0], k[1]);
            brixVertex2f(k[2], k[3]);
        }
        brixEnd();
    }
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
            brixClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            brixClear(BRIX_CLEAR_COLOR);
        }
        drawTaps(&chain->levels[i], destination, i == 0 ? tint : nullptr, radius, taps);
        brixCopyToTexture(destination);
        if (i == 0 && squarings != 0) {
            for (int n = 0; n < squarings; n++) {
                brixBindTexture(destination, 0);
                brixColor4f(1.0f, 1.0f, 1.0f, 1.0f);
                brixEnable(BRIX_CAP_BLEND);
                brixBlendFunc(BRIX_FACTOR_ZERO, BRIX_FACTOR_SRC_COLOR);
                brixDrawFullscreenQuad();
            }
            brixCopyToTexture(destination);
        }
    }
}

// One level in one pass where the renderer can: taps, tint and squaring together.
static bool glowLevelFused(const Texture* source, const Texture* destination, const Texture* tint,
                           float radius, int taps, int factors) {
    if (taps < 1 || taps > 16) return false;
    float offsets[16][2];
    for (int j = 0; j < taps; j++) {
        double angle = 2.0 * M_PI * j / taps;
        offsets[j][0] = (float)(sin(angle) * radius / destination->width);
        offsets[j][1] = (float)(cos(angle) * radius / destination->height);
    }
    brixBeginTarget(destination);
    bool drawn = brixDrawTapsFused(source, tint, offsets, taps, (float)(1.0 / taps), factors);
    brixEndTarget(destination);
    return drawn;
}

// Every level drawn straight into its texture: no copies and nothing drawn over the back
// buffer. The squarings multiply the taps by themselves through the combiners, up to
// four factors a pass, into level 1.
static void glowChainDirect(const TextureArray* chain, int squarings, float radius, int taps,
                            const Texture* tint) {
    for (int i = 0; i + 1 < chain->count; i++) {
        const Texture* destination = &chain->levels[i + 1];
        bool squared = i == 0 && squarings > 0;
        if (glowLevelFused(&chain->levels[i], destination, i == 0 ? tint : nullptr, radius, taps,
                           squared ? squarings + 1 : 1))
            continue;
        // A texture cannot be read while it is drawn into: the taps to be squared go to a
        // scratch texture of the level's size first.
        const Texture* tapTarget = squared ? brixScratchTarget(destination) : destination;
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
            brixBindLayer(BRIX_TEXTURE0 + u, tapTarget, BRIX_TU_CLAMP, BRIX_COMBINE_MODULATE,
                          BRIX_COMBINE_MODULATE);
        brixActiveUnit(0);
        brixDisable(BRIX_CAP_BLEND);
        brixColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        static const float corners[4][4] = {
            {0, 0, -1, -1}, {1, 0, 1, -1}, {1, 1, 1, 1}, {0, 1, -1, 1}};
        brixBegin(BRIX_POLYGON);
        for (const float* k : corners) {
            for (int u = 0; u < units; u++)
                brixMultiTexCoord2f(u, k[0], k[1]);
            brixVertex2f(k[2], k[3]);
        }
        brixEnd();
        if (factors > units) {
            brixBindTexture(tapTarget, BRIX_TU_CLAMP);
            brixEnable(BRIX_CAP_BLEND);
            brixBlendFunc(BRIX_FACTOR_ZERO, BRIX_FACTOR_SRC_COLOR);
            for (int n = units; n < factors; n++)
                brixDrawFullscreenQuad();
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

// Where the tile mask is empty. In mask coordinates (s, t from 0 to 1 across a tile)
// nothing the filtering of mip level L can read from the mask is non-zero where s + t is
// below maskLow[L] or above maskHigh[L], so a tile drawn without those two corners loses
// only fragments that the alpha test would drop: the same picture for less fill.
enum { MASK_LEVELS = 16 };
static uint32_t maskMeasured = 0;
static int maskLevelCount = 0;
static float maskLow[MASK_LEVELS], maskHigh[MASK_LEVELS];

static void measureMask(const Texture* mask) {
    maskMeasured = mask->glName;
    maskLevelCount = 0;
    // Only a mask spanning its texture: then the texture matrix leaves s + t a line.
    if (mask->scaleS != 1.0f || mask->scaleT != 1.0f) return;
    brixBindTextureObject(mask->glName);
    unsigned char* alpha = (unsigned char*)malloc((size_t)mask->width * mask->height);
    if (!alpha) return;
    for (int level = 0; level < MASK_LEVELS; level++) {
        int w = 0, h = 0;
        brixTexLevelSize(level, &w, &h);
        if (w <= 0 || h <= 0 || w > mask->width || h > mask->height) break;
        brixTexReadAlpha(level, alpha);
        // Bilinear filtering reads a texel from anywhere within one texel of its centre;
        // half a texel more for rounding.
        float low = 2.0f, high = 0.0f;
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++) {
                if (!alpha[j * w + i]) continue;
                float sum = ((float)i + 0.5f) / w + ((float)j + 0.5f) / h;
                low = fminf(low, sum - 1.5f / w - 1.5f / h);
                high = fmaxf(high, sum + 1.5f / w + 1.5f / h);
            }
        maskLow[level] = low;
        maskHigh[level] = high;
        maskLevelCount = level + 1;
        if (w == 1 && h == 1) break;
    }
    free(alpha);
}

struct TileVertex {
    float x, y, s, t, ms, mt;
};

// Keeps the part of polygon `in` (n corners) where sign * (ms + mt - limit) >= 0.
static int clipTile(const TileVertex* in, int n, float limit, float sign, TileVertex* out) {
    int m = 0;
    for (int k = 0; k < n; k++) {
        const TileVertex& a = in[k];
        const TileVertex& b = in[(k + 1) % n];
        float da = sign * (a.ms + a.mt - limit), db = sign * (b.ms + b.mt - limit);
        if (da >= 0) out[m++] = a;
        if ((da >= 0) != (db >= 0)) {
            float f = da / (da - db);
            out[m++] = {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f,    a.s + (b.s - a.s) * f,
                        a.t + (b.t - a.t) * f, a.ms + (b.ms - a.ms) * f, a.mt + (b.mt - a.mt) * f};
        }
    }
    return m;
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
    // The corners are cut only where the alpha test drops what the mask leaves empty,
    // and only while drawing in the lean sequence.
    bool cut = brixLeanPasses && (flags & BRIX_RF_BLEND_ALPHA);
    float low = -1.0f, high = 3.0f;
    if (cut) {
        if (maskMeasured != mask->glName) measureMask(mask);
        // The finest mip level a tile can read: its side of size x sqrt 2 in the 2D
        // coordinates, on the viewport's shorter axis, against the mask's texels.
        int x, y, width, height;
        brixOutputViewport(&x, &y, &width, &height);
        float side = size * 1.41421356f * 0.5f * (float)(width < height ? width : height);
        int texels = mask->width > mask->height ? mask->width : mask->height;
        float lod = side > 0 ? log2f(1.41421356f * texels / side) : 99.0f;
        // Nearest-mip filtering reads the level nearest the detail, trilinear also the next.
        bool trilinear = ((mask->unitFlags | BRIX_TU_CLAMP) & BRIX_TU_TRILINEAR) != 0;
        int last = lod <= 0 ? 0 : trilinear ? (int)ceilf(lod) : (int)floorf(lod + 0.5f);
        if (last >= maskLevelCount) cut = false;
        for (int level = 0; cut && level <= last; level++) {
            low = level == 0 ? maskLow[0] : fminf(low, maskLow[level]);
            high = level == 0 ? maskHigh[0] : fmaxf(high, maskHigh[level]);
        }
    }
    int p = (int)(1024.0f * phase);
    brixBegin2D(flags);
    brixBindTexturePair(source, 0, mask, BRIX_TU_CLAMP, BRIX_COMBINE_MODULATE);
    if (flags & BRIX_RF_BLEND_ALPHA)
        brixColor4f(1.0f, 1.0f, 1.0f, opacity);
    else
        brixColor4f(opacity, opacity, opacity, opacity);

    static const float maskCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    brixBegin(cut ? BRIX_TRIANGLES : BRIX_QUADS);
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
            TileVertex corners[4];
            for (int n = 0; n < 4; n++) {
                int k = (q + 256 * n) & 1023;
                corners[n] = {cx + size * scatterSin[k], cy + size * scatterCos[k],
                              sourceCoords[n][0],        sourceCoords[n][1],
                              maskCoords[n][0],          maskCoords[n][1]};
            }
            if (!cut) {
                for (const TileVertex& v : corners) {
                    brixMultiTexCoord2f(0, v.s, v.t);
                    brixMultiTexCoord2f(1, v.ms, v.mt);
                    brixVertex2f(v.x, v.y);
                }
                continue;
            }
            // The tile is a parallelogram, so every attribute is affine across it and the
            // cut polygon carries exactly the values the whole quad had there.
            TileVertex half[6], kept[8];
            int n = clipTile(corners, 4, low, 1.0f, half);
            n = clipTile(half, n, high, -1.0f, kept);
            for (int k = 1; k + 1 < n; k++) {
                const TileVertex* fan[3] = {&kept[0], &kept[k], &kept[k + 1]};
                for (const TileVertex* v : fan) {
                    brixMultiTexCoord2f(0, v->s, v->t);
                    brixMultiTexCoord2f(1, v->ms, v->mt);
                    brixVertex2f(v->x, v->y);
                }
            }
        }
    }
    brixEnd();
}

void brixDrawImageOverlay(const Texture* image, float offsetS, float offsetT, float zoom,
                          float scaleS, float scaleT, float angle, float opacity, uint32_t flags) {
    brixPushState();
    brixSetRenderFlags(flags);
    brixBindTexture(image, flags);
    brixBegin2D(flags);
    if (angle != 0.0f) brixScalef(1.0f, 1.3333334f, 1.0f); // a NaN angle also stretches
    brixMatrixMode(BRIX_TEXTURE);
    brixLoadIdentity();
    brixScalef(image->scaleS, image->scaleT, 1.0f);
    brixTranslatef(offsetS, offsetT, 0.0f);
    brixTranslatef(0.5f, 0.5f, 0.0f);
    brixScalef(scaleS / zoom, scaleT / zoom, 1.0f);
    brixRotatef(angle, 0.0f, 0.0f, 1.0f);
    brixTranslatef(-0.5f, -0.5f, 0.0f);
    brixMatrixMode(BRIX_MODELVIEW);
    if (flags & BRIX_RF_BLEND_ALPHA)
        brixColor4f(1.0f, 1.0f, 1.0f, opacity);
    else
        brixColor4f(opacity, opacity, opacity, opacity);
    brixDrawFullscreenQuad();
    brixPopState();
}
