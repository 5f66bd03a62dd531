// Generated textures and the render-target chain.
#pragma once

#include <cstdint>

#include "render/texture.h"
#include "core/types.h"

Texture* brixNoiseTexture(int width, int height, int low, int high, Vec3 scale, uint32_t flags);
Texture* brixSolidTexture(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                          unsigned char a, Vec3 scale, uint32_t flags);
Texture* brixScreenTexture();
TextureArray* brixRenderTargetChain();
// The screen texture and the render-target chain made again for the current screen size
// and aspect (brixSetScreenTextureSize first), under the names they have.
void brixResizeScreenTextures(Texture* screen, TextureArray* chain);
// BRIX_FORMAT_RGBA8 when the framebuffer has 32 colour and alpha bits, else
// BRIX_FORMAT_RGB8 (render/textures.h).
int brixTargetFormat();
