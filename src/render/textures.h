// Texture storage: names, level uploads, copies and read-backs. Uploads act on the texture
// bound to the active unit (brixBindTextureObject), as the mip builders expect.
#pragma once

#include <cstdint>

// Internal formats a texture is made with (the values are those brixTargetFormat has
// always returned).
enum : int { BRIX_FORMAT_RGB8 = 0x8051, BRIX_FORMAT_RGBA8 = 0x8058 };

// A new texture name with nothing in it yet.
uint32_t brixGenTexture();
void brixDeleteTexture(uint32_t name);
// Binds name to the active unit's 2D target without changing how the unit samples it.
void brixBindTextureObject(uint32_t name);

// Level `level` of the bound texture: width x height RGBA bytes, rows tightly packed, or
// null for storage only.
void brixTexImage(int level, int internalFormat, int width, int height, const void* rgba);
// A rectangle of a level that exists, from tightly packed RGBA bytes.
void brixTexSubImage(int level, int x, int y, int width, int height, const void* rgba);
// Level 0 and the whole chain below it as GLU builds it (a box filter of 2 x 2 texels).
void brixTexGluMipmaps(int internalFormat, int width, int height, const void* rgba);
// The size of a level of the bound texture; 0 x 0 where the level does not exist.
void brixTexLevelSize(int level, int* width, int* height);
// The internal format of level 0 of the bound texture.
int brixTexInternalFormat();
// The alpha channel of a level of the bound texture, one byte a texel, rows packed.
void brixTexReadAlpha(int level, unsigned char* out);
// Copies width x height framebuffer pixels from (x, y) into level 0 of the bound texture
// at its corner.
void brixCopyFramebufferToTexture(int x, int y, int width, int height);
