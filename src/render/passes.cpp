#include "render/passes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/backend.h"
#include "render/frame.h"
#include "render/glext.h"
#include "render/glstate.h"
#include "render/immediate.h"
#include "render/state.h"
#include "render/textures.h"
#include "render/texunit.h"
#include "core/math.h"
#include "core/settings.h"

int brixLeanPasses = 1;
int brixForceCopies = 0;
int brixFusePasses = 1;
int brixResampleGlowSum = 1;

static int framebuffersState = -1; // -1 not looked up yet, 0 none, 1 available
static int boundFramebuffer = 0;

// One framebuffer object per texture drawn into, made on first use and kept, as the
// textures are: the show draws into a dozen at most.
enum { FRAMEBUFFER_CAPACITY = 32 };
static struct { GLuint texture, framebuffer; } framebuffers[FRAMEBUFFER_CAPACITY];
static int framebufferCount = 0;

void brixForgetRenderTargets() {
    framebuffersState = -1;
    boundFramebuffer = 0;
    framebufferCount = 0;
}

int brixRenderToTextureAvailable() {
    if (framebuffersState < 0) framebuffersState = brixFetchFramebufferEntryPoints();
    return framebuffersState;
}

int brixUseFramebuffers() {
    return brixLeanPasses && !brixForceCopies && brixRenderToTextureAvailable();
}

int brixDrawingIntoTexture() {
    return boundFramebuffer;
}

static GLuint framebufferFor(const Texture* tex) {
    for (int i = 0; i < framebufferCount; i++)
        if (framebuffers[i].texture == tex->glName) return framebuffers[i].framebuffer;
    if (framebufferCount == FRAMEBUFFER_CAPACITY) return 0;
    GLuint name = 0;
    glGenFramebuffersEXT(1, &name);
    glsBindFramebuffer(name);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                              tex->glName, 0);
    if (glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT) {
        // Not drawable on this driver (format or filter): this texture keeps the copies.
        glsBindFramebuffer(0);
        name = 0;
    }
    framebuffers[framebufferCount].texture = tex->glName;
    framebuffers[framebufferCount].framebuffer = name;
    framebufferCount++;
    return name;
}

void brixBeginTarget(const Texture* tex) {
    currentTarget = tex;
    if (!brixUseFramebuffers()) return;
    GLuint name = framebufferFor(tex);
    if (!name) return;
    glsBindFramebuffer(name);
    boundFramebuffer = 1;
}

const Texture* brixScratchTarget(const Texture* like) {
    static Texture scratch;
    if (scratch.glName && scratch.width == like->width && scratch.height == like->height &&
        scratch.scaleS == like->scaleS && scratch.scaleT == like->scaleT)
        return &scratch;
    glsBindTexture(like->glName);
    int format = brixTexInternalFormat();
    uint32_t name = scratch.glName;
    if (!name) name = brixGenTexture();
    scratch = *like;
    scratch.glName = name;
    glsBindTexture(name);
    // Zero, as the chain's levels are: bilinear filtering at the used area's edge reads
    // one texel beyond it.
    size_t bytes = (size_t)like->width * like->height * 4;
    void* zeros = calloc(1, bytes);
    brixTexImage(0, format, like->width, like->height, zeros);
    free(zeros);
    return &scratch;
}

void brixEndTarget(const Texture* tex) {
    if (!boundFramebuffer) {
        brixCopyToTexture(tex);
        return;
    }
    glsBindFramebuffer(0);
    boundFramebuffer = 0;
}

void brixCopyToTexture(const Texture* tex) {
    // Always from the lower-left corner: where the viewport lies while tex is the target.
    brixCopyToTextureFrom(tex, 0, 0);
}

void brixCopyToTextureFrom(const Texture* tex, int x, int y) {
    brixBindTexture(tex, 0);
    brixCopyFramebufferToTexture(x, y, (int)(tex->width * tex->scaleS),
                                 (int)(tex->height * tex->scaleT));
}

void brixClearOutsideViewport(int depth) {
    int x, y, width, height;
    brixOutputViewport(&x, &y, &width, &height);
    // Beside and above a target's corner area; in the window, left and right of the
    // picture and then below and above it: the letterbox's bars, and the black around a
    // screen smaller than its window. Empty ones are skipped.
    int rects[4][4];
    if (currentTarget) {
        int rects0[4][4] = {{width, 0, screenWidth - width, screenHeight},
                            {0, height, width, screenHeight - height},
                            {0, 0, 0, 0},
                            {0, 0, 0, 0}};
        memcpy(rects, rects0, sizeof rects);
    } else {
        int w = brixWindowPixelWidth(), h = brixWindowPixelHeight();
        int rects0[4][4] = {{0, 0, x, h},
                            {x + width, 0, w - x - width, h},
                            {x, 0, width, y},
                            {x, y + height, width, h - y - height}};
        memcpy(rects, rects0, sizeof rects);
    }
    glsPushState();
    glsEnable(GL_SCISSOR_TEST);
    glsClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glsClearDepth(1.0);
    for (const int* r : rects) {
        if (r[2] <= 0 || r[3] <= 0) continue;
        glsScissor(r[0], r[1], r[2], r[3]);
        glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT : 0));
    }
    glsPopState();
}

void brixDrawZoomQuad(const Texture* tex, float level, float sx, float sy, float sz,
                      uint32_t flags) {
    brixPushState();
    brixBegin2D(flags);
    brixBindTexture(tex, flags | BRIX_TU_CLAMP);
    brixColor4f(level, level, level, level);
    glsScale(sx, sy, sz);
    // 1.5 times the viewport with the texture coordinates extended to match: at scale 1 the
    // used area lands exactly on the viewport, and down to 2/3 the quad still covers it.
    brixBegin(BRIX_POLYGON);
    brixTexCoord2f(-0.25f, -0.25f);
    brixVertex2f(-1.5f, -1.5f);
    brixTexCoord2f(1.25f, -0.25f);
    brixVertex2f(1.5f, -1.5f);
    brixTexCoord2f(1.25f, 1.25f);
    brixVertex2f(1.5f, 1.5f);
    brixTexCoord2f(-0.25f, 1.25f);
    brixVertex2f(-1.5f, 1.5f);
    brixEnd();
    brixPopState();
}

// Additive compose, up to four levels a pass: unit 0 holds the first level of the pass
// (tinted by the vertex colour, which carries the fade), units 1 to 3 add the next ones.
// The combiners and additive blending both clamp at 1, and clamped sums of non-negative
// terms do not depend on where the clamping happens, so only rounding differs from one
// pass per level. The first pass replaces the viewport, so only the rest is cleared.
static void composeLean(const TextureArray* chain, int first, float fade, uint32_t flags) {
    brixPushState();
    // Inside a texture only what the viewport leaves out would be cleared: never sampled
    // but at the used area's edge, and still zero there from the texture's creation.
    if (!boundFramebuffer) brixClearOutsideViewport(1);
    brixSetOrtho2D();
    const int units = 4;
    for (int i = first; i < chain->count; i += units) {
        int n = chain->count - i < units ? chain->count - i : units;
        brixBindTexture(&chain->levels[i], BRIX_TU_CLAMP);
        for (int u = 1; u < n; u++)
            brixBindLayer(BRIX_TEXTURE0 + u, &chain->levels[i + u], BRIX_TU_CLAMP, BRIX_COMBINE_ADD,
                          BRIX_COMBINE_ADD);
        glsActiveTexture(0);
        if (i == first)
            brixSetRenderFlags((flags & ~(uint32_t)BRIX_RF_BLEND_ADD) | BRIX_RF_NO_DEPTH |
                               BRIX_RF_NO_CULL);
        else
            brixSetRenderFlags(flags | BRIX_RF_BLEND_ADD | BRIX_RF_NO_DEPTH | BRIX_RF_NO_CULL);
        float weight = (i == first) ? fade : 1.0f;
        brixColor4f(weight, weight, weight, weight);
        static const float corners[4][4] = {
            {0, 0, -1, -1}, {1, 0, 1, -1}, {1, 1, 1, 1}, {0, 1, -1, 1}};
        brixBegin(BRIX_POLYGON);
        for (const float* k : corners) {
            for (int u = 0; u < n; u++)
                brixMultiTexCoord2f(u, k[0], k[1]);
            brixVertex2f(k[2], k[3]);
        }
        brixEnd();
    }
    brixPopState();
}

void brixComposeTargetChain(const TextureArray* chain, float start, uint32_t flags) {
    float s = brixSaturate(start);
    int first = (int)(s * chain->count);
    float fade = (float)(1.0 - fmod(s * chain->count, 1.0));
    // Screen blending does not sum, and other blend bits would outrank the addition; an
    // empty range leaves nothing to replace the viewport with.
    const uint32_t otherBlends = BRIX_RF_BLEND_DARKEN | BRIX_RF_BLEND_MULTIPLY |
                                 BRIX_RF_BLEND_ALPHA | BRIX_RF_BLEND_SCREEN |
                                 BRIX_RF_BLEND_DST_ALPHA | BRIX_RF_BLEND_INV_DST_ALPHA;
    if (brixLeanPasses && !(flags & otherBlends) && first < chain->count) {
        composeLean(chain, first, fade, flags);
        return;
    }

    brixPushState();
    glsClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    brixSetOrtho2D();
    for (int i = first; i < chain->count; i++) {
        brixBindTexture(&chain->levels[i], BRIX_TU_CLAMP);
        if (flags & BRIX_RF_BLEND_SCREEN)
            brixSetRenderFlags(flags | BRIX_RF_BLEND_SCREEN | BRIX_RF_NO_DEPTH | BRIX_RF_NO_CULL);
        else
            brixSetRenderFlags(flags | BRIX_RF_BLEND_ADD | BRIX_RF_NO_DEPTH | BRIX_RF_NO_CULL);
        float weight = (i == first) ? fade : 1.0f;
        brixColor4f(weight, weight, weight, weight);
        brixBegin(BRIX_POLYGON);
        brixTexCoord2f(0.0f, 0.0f);
        brixVertex2f(-1.0f, -1.0f);
        brixTexCoord2f(1.0f, 0.0f);
        brixVertex2f(1.0f, -1.0f);
        brixTexCoord2f(1.0f, 1.0f);
        brixVertex2f(1.0f, 1.0f);
        brixTexCoord2f(0.0f, 1.0f);
        brixVertex2f(-1.0f, 1.0f);
        brixEnd();
    }
    brixPopState();
}

int brixDrawTapsFused(const Texture* source, const Texture* tint, const float (*offsets)[2],
                      int taps, float weight, int factors) {
    if (!brixFusePasses || !brixShaderBackendActive() || !brixLeanPasses) return 0;
    brixBegin2D(0);
    if (tint)
        brixBindTexturePair(source, BRIX_TU_CLAMP, tint, BRIX_TU_CLAMP, BRIX_COMBINE_MODULATE);
    else
        brixBindTexture(source, BRIX_TU_CLAMP);
    glsDisable(GL_BLEND);
    FusedTaps t = {source, tint, offsets, taps, weight, factors};
    return gles2DrawFusedTaps(t) ? 1 : 0;
}

int brixComposeTargetChainFused(const TextureArray* chain, float start, uint32_t flags,
                                const AddedLayer* added, int targetHoldsFirst) {
    if (!brixFusePasses || !brixShaderBackendActive() || !brixLeanPasses) return 0;
    float s = brixSaturate(start);
    int first = (int)(s * chain->count);
    // Only the additive compose of the lean sequence; the rest keeps its passes.
    const uint32_t otherBlends = BRIX_RF_BLEND_DARKEN | BRIX_RF_BLEND_MULTIPLY |
                                 BRIX_RF_BLEND_ALPHA | BRIX_RF_BLEND_SCREEN |
                                 BRIX_RF_BLEND_DST_ALPHA | BRIX_RF_BLEND_INV_DST_ALPHA;
    if ((flags & otherBlends) || first >= chain->count || chain->count > 16) return 0;
    FusedCompose c = {};
    c.count = chain->count;
    c.first = first;
    c.fade = (float)(1.0 - fmod(s * chain->count, 1.0));
    brixPushState();
    // Each texture bound once through the record, for its sampling parameters.
    for (int i = first; i < chain->count; i++) {
        c.levels[i] = &chain->levels[i];
        brixBindTexture(&chain->levels[i], BRIX_TU_CLAMP);
    }
    if (added) {
        brixBindTexture(added->texture, added->flags);
        c.added = added->texture;
        for (int k = 0; k < 4; k++) {
            c.addedCoords[k][0] = added->coords[k][0] * added->scaleS;
            c.addedCoords[k][1] = added->coords[k][1] * added->scaleT;
        }
        c.addedLevel = added->level;
    }
    if (!boundFramebuffer) brixClearOutsideViewport(1);
    brixSetOrtho2D();
    brixSetRenderFlags((flags & ~(uint32_t)BRIX_RF_BLEND_ADD) | BRIX_RF_NO_DEPTH | BRIX_RF_NO_CULL);
    // Level 0 is copied from the target's lower-left corner: it lies under the compose
    // only where the viewport is that corner, and only the whole of level 0 adds exactly.
    if (targetHoldsFirst && first == 0 && c.fade == 1.0f) {
        int x, y, width, height;
        brixOutputViewport(&x, &y, &width, &height);
        const Texture* level0 = &chain->levels[0];
        c.overFirst = x == 0 && y == 0 && width == (int)(level0->width * level0->scaleS) &&
                      height == (int)(level0->height * level0->scaleT);
    }
    bool drawn = gles2DrawFusedCompose(c);
    brixPopState();
    return drawn ? 1 : 0;
}
