// JPEG decoding and texture upload.
#pragma once

#include <cstdint>

#include "render/texture.h"
#include "core/types.h"

// Called on every texel as R | G << 8 | B << 16 | A << 24; returns the replacement.
typedef uint32_t (*PixelFilter)(uint32_t rgba);

// Decodes an asset into a malloc'd buffer of width * height * 3 bytes, RGB, top row
// first. A file that is not a three-component JPEG is fatal, naming the asset.
unsigned char* brixDecodeJpeg(const char* path, int* width, int* height);

// A texture from a colour image and/or an alpha image (the alpha image's red channel),
// padded to powers of two with opaque white; one loading-bar step.
Texture* brixLoadTexture(const char* colourPath, const char* alphaPath, PixelFilter filter,
                         Vec3 scale, uint32_t flags);
