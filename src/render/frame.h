// Frame begin, the render-flag word, the output viewport and state brackets.
#pragma once

#include <cstdint>

#include "render/texture.h"
#include "core/types.h"

// The render-flag word. All flag words share one 32-bit space: each operation ANDs the
// word it gets with its own mask, so one word may carry bits for several consumers.
enum : uint32_t {
    BRIX_RF_NO_CULL = 0x40,                  // face culling off
    BRIX_RF_CULL_FRONT = 0x80,               // cull front faces instead of back faces
    BRIX_RF_NO_DEPTH = 0x100,                // depth test and depth writes off
    BRIX_RF_NO_DEPTH_WRITE = 0x200,          // depth writes off, the test stays on
    BRIX_RF_BLEND_ADD = 0x400,               // ONE, ONE
    BRIX_RF_BLEND_DARKEN = 0x800,            // ZERO, ONE_MINUS_SRC_COLOR
    BRIX_RF_BLEND_MULTIPLY = 0x1000,         // ZERO, SRC_COLOR
    BRIX_RF_BLEND_ALPHA = 0x2000,            // SRC_ALPHA, ONE_MINUS_SRC_ALPHA, alpha test > 0
    BRIX_RF_FLAT = 0x8000,                   // flat shading
    BRIX_RF_BLEND_SCREEN = 0x40000,          // ONE, ONE_MINUS_SRC_COLOR
    BRIX_RF_STENCIL_DECREMENT = 0x200000,    // stencil always passes, decrements on depth pass
    BRIX_RF_BLEND_DST_ALPHA = 0x20000000,    // DST_ALPHA, ONE_MINUS_DST_ALPHA
    BRIX_RF_BLEND_INV_DST_ALPHA = 0x40000000 // ONE_MINUS_DST_ALPHA, DST_ALPHA
};

const uint32_t renderFlagMask = 0x6024BFC0u;

extern const Color4 colorBlack; // (0, 0, 0, 1); passing this object means "no fill"
extern const Color4 colorWhite;

extern const Texture* currentTarget; // render destination, or null for the window
// Counts brixBeginFrame calls, so per-frame helpers above this layer know a frame began.
extern unsigned frameNumber;
extern int frameVertexCount;
extern int framePolygonCount;

void brixBeginFrame(const Color4* background);
void brixClearFrame(const Color4* background);
void brixSetRenderFlags(uint32_t flags);
// The output viewport: the used area of currentTarget, or the letterboxed 16:9 band.
void brixOutputViewport(int* x, int* y, int* width, int* height);
void brixSetViewport();
void brixSetOrtho2D();
void brixBegin2D(uint32_t flags);
void brixPushState();
void brixPopState();
void brixDrawFullscreenQuad();
