// Framebuffer copies and full-screen passes.
#pragma once

#include <cstdint>

#include "render/texture.h"

// 1 (the default): the chain is composed up to four levels per pass through the texture
// combiners and the passes clear only what they do not draw over. 0: one pass per level
// and whole-buffer clears, the literal sequence that the leaner one is checked against.
// Both give the same picture to within rounding.
extern int brixLeanPasses;

// Render-to-texture. Where the driver has framebuffer objects (looked up once, by
// brixRenderToTextureAvailable, which the show calls at start), the lean passes draw
// straight into their textures; elsewhere, and always for the literal sequence, they draw
// into the back buffer's lower-left corner and copy from there. 1 in brixForceCopies
// keeps the copies even where framebuffer objects exist.
extern int brixForceCopies;
int brixRenderToTextureAvailable();
// A new context (brixResetRenderState): the framebuffer objects made for textures, and the
// entry points found, belonged to the old one.
void brixForgetRenderTargets();
// 1 when passes draw straight into textures now (available, lean, not forced to copy).
int brixUseFramebuffers();
// Makes tex currentTarget and, when brixUseFramebuffers, binds a framebuffer object
// drawing into it. Pair with brixEndTarget(tex), which copies the corner into tex when no
// framebuffer object was bound and otherwise draws into the window again.
void brixBeginTarget(const Texture* tex);
void brixEndTarget(const Texture* tex);
// A texture with the size, used area and format of `like`, zero outside what is drawn
// into it, for a pass's intermediate result. One is shared by every caller and its
// content lasts only until the next caller draws into it.
const Texture* brixScratchTarget(const Texture* like);
// 1 between brixBeginTarget and brixEndTarget with a framebuffer object bound.
int brixDrawingIntoTexture();

void brixCopyToTexture(const Texture* tex);
// As brixCopyToTexture, from the framebuffer corner (x, y) instead of (0, 0).
void brixCopyToTextureFrom(const Texture* tex, int x, int y);
void brixDrawZoomQuad(const Texture* tex, float level, float sx, float sy, float sz,
                      uint32_t flags);
void brixComposeTargetChain(const TextureArray* chain, float start, uint32_t flags);
// Clears colour (and depth when `depth`) of the framebuffer outside the output viewport:
// the letterbox bars of the window, or what lies beside a render target's used area.
void brixClearOutsideViewport(int depth);

// 1 (the default): the shader backend draws the chains below as one program each. 0: it
// draws them one pass at a time, as the fixed backend does, for comparison.
extern int brixFusePasses;
// 1 (the default): the fused compose sums the glow levels after the first at a quarter of
// the picture and reads that sum back, a step or two from the passes where a level's ramp
// bends. 0: it reads every level at every pixel, as the passes do, to within rounding.
extern int brixResampleGlowSum;

// Chains of passes that the shader backend draws as one program, for the same picture
// to within rounding. Each returns 0, having drawn nothing, where that is not done (the
// fixed backend, the literal sequence, too few texture units, a program that does not
// compile): the caller then draws the passes one by one.
//
// The taps of one glow level over the current target's viewport: source (times tint, when
// given) at each offset (in the destination's 0..1 coordinates), times weight, summed;
// with factors > 1 that sum multiplied by itself to the factors-th power.
int brixDrawTapsFused(const Texture* source, const Texture* tint, const float (*offsets)[2],
                      int taps, float weight, int factors);
// A layer added over a compose: texture (bound with flags) at coords in the corners
// (lower left, lower right, upper right, upper left), through a texture matrix scaling s
// and t by scaleS and scaleT, times level.
struct AddedLayer {
    const Texture* texture;
    uint32_t flags;
    float coords[4][2];
    float scaleS, scaleT;
    float level;
};
// brixComposeTargetChain, with `added` drawn over it (additively, without depth or
// culling) in the same pass. targetHoldsFirst: the target already holds the chain's first
// level where the compose draws (the picture it was copied from), so a renderer may add
// the rest over it instead of reading it back.
int brixComposeTargetChainFused(const TextureArray* chain, float start, uint32_t flags,
                                const AddedLayer* added, int targetHoldsFirst = 0);
