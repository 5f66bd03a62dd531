// Framebuffer copies and full-screen passes.
#pragma once

#include <cstdint>

#include "render/texture.h"

void brixCopyToTexture(const Texture* tex);
void brixDrawZoomQuad(const Texture* tex, float level, float sx, float sy, float sz,
                      uint32_t flags);
void brixComposeTargetChain(const TextureArray* chain, float start, uint32_t flags);
