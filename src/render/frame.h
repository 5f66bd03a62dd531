// Frame begin, the render-flag word, the output viewport and state brackets.
#pragma once

#include <cstdint>

#include "render/texture.h"
#include "core/types.h"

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
