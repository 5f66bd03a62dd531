// Overlay passes: glow chain, tile field, image overlay.
#pragma once

#include <cstdint>

#include "render/texture.h"

// Copies the window into level 0, then blurs each level into the next one.
void glowChainPass(const TextureArray* chain, int squarings, float radius, int taps,
                   const Texture* tint);
// Draws columns x rows rotated tiles of source, shaped by the alpha of mask.
void tileScatterPass(const Texture* source, const Texture* mask, int columns, int rows, float size,
                     float jitter, float phase, float scatter, float opacity, uint32_t flags);
void brixDrawImageOverlay(const Texture* image, float offsetS, float offsetT, float zoom,
                          float scaleS, float scaleT, float angle, float opacity, uint32_t flags);
