#include "resources/gentex.h"

#include <cstdlib>
#include <cstring>

#include "core/settings.h"
#include "render/state.h"
#include "render/textures.h"
#include "render/texunit.h"
#include "resources/mipmap.h"
#include "core/hooks.h"
#include "core/math.h"

// Fills the record of a generated texture that keeps the caller's scale unchanged.
static Texture* newTexture(int width, int height, Vec3 scale, uint32_t effective) {
    Texture* texture = (Texture*)calloc(1, sizeof(Texture));
    texture->glName = brixGenTexture();
    texture->unitFlags = effective;
    texture->width = width;
    texture->height = height;
    texture->scaleS = scale.x;
    texture->scaleT = scale.y;
    texture->scaleR = scale.z;
    return texture;
}

Texture* brixNoiseTexture(int width, int height, int low, int high, Vec3 scale, uint32_t flags) {
    uint32_t effective = flags & textureCreateFlagMask;
    size_t count = (size_t)width * height;
    unsigned char* pixels = (unsigned char*)malloc(count * 4);
    // One random number per texel in texel order: the order fixes the pattern.
    for (size_t i = 0; i < count; i++) {
        unsigned char v = (unsigned char)(low + brixRandom() % (high - low));
        pixels[i * 4 + 0] = v;
        pixels[i * 4 + 1] = v;
        pixels[i * 4 + 2] = v;
        pixels[i * 4 + 3] = 255;
    }
    Texture* texture = newTexture(width, height, scale, effective);
    brixBindTextureObject(texture->glName);
    if (effective & BRIX_TU_NO_MIPMAPS)
        brixTexImage(0, BRIX_FORMAT_RGBA8, width, height, pixels);
    else
        brixTexGluMipmaps(BRIX_FORMAT_RGBA8, width, height, pixels);
    brixProgress();
    free(pixels);
    return texture;
}

Texture* brixSolidTexture(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                          unsigned char a, Vec3 scale, uint32_t flags) {
    uint32_t effective = flags & textureCreateFlagMask;
    size_t count = (size_t)width * height;
    unsigned char* pixels = (unsigned char*)malloc(count * 4);
    for (size_t i = 0; i < count; i++) {
        pixels[i * 4 + 0] = r;
        pixels[i * 4 + 1] = g;
        pixels[i * 4 + 2] = b;
        pixels[i * 4 + 3] = a;
    }
    Texture* texture = newTexture(width, height, scale, effective);
    brixBindTextureObject(texture->glName);
    if (effective & BRIX_TU_NO_MIPMAPS)
        brixTexImage(0, BRIX_FORMAT_RGBA8, width, height, pixels);
    else
        brixBuildMipmaps(width, height, pixels);
    brixProgress();
    free(pixels);
    return texture;
}

int brixTargetFormat() {
    FramebufferBits bits = brixFramebufferBits();
    return bits.red + bits.green + bits.blue + bits.alpha < 32 ? BRIX_FORMAT_RGB8
                                                               : BRIX_FORMAT_RGBA8;
}

// The used area of a screen-sized texture: the picture's size on the screen.
static void screenScale(Texture* texture) {
    texture->scaleS = brixPictureWidth() / (float)screenTexWidth;
    texture->scaleT = brixPictureHeight() / (float)screenTexHeight;
    texture->scaleR = 1.0f;
}

// Storage of the screen size, zeroed, under the texture's name (a new one when it has
// none): made once, and again when the window changes size.
static void sizeScreenTexture(Texture* texture) {
    int format = brixTargetFormat();
    size_t bytes = (size_t)screenTexWidth * screenTexHeight * 4;
    unsigned char* pixels = (unsigned char*)calloc(1, bytes);
    if (!texture->glName) texture->glName = brixGenTexture();
    texture->unitFlags = BRIX_TU_NO_MIPMAPS | BRIX_TU_CLAMP;
    texture->width = screenTexWidth;
    texture->height = screenTexHeight;
    screenScale(texture);
    brixBindTextureObject(texture->glName);
    brixTexImage(0, format, screenTexWidth, screenTexHeight, pixels);
    free(pixels);
}

// The chain's levels for the screen size, keeping the names the chain has: the textures
// drawn into keep their framebuffers. Levels a smaller size no longer needs keep their
// names (and a few texels) for a larger size later; a deleted name could come back from
// the GL for another texture while a framebuffer is still listed under it.
static void sizeRenderTargetChain(TextureArray* chain) {
    int w = screenTexWidth, h = screenTexHeight;
    unsigned char* pixels = (unsigned char*)calloc(1, (size_t)w * h * 4);
    int format = brixTargetFormat();
    int i = 0;
    // Halving stops at the record's capacity; no real screen comes near it (65536 wide).
    while (w + h > 5 && i < TEXTURE_ARRAY_CAPACITY) {
        Texture* level = &chain->levels[i];
        uint32_t name = level->glName ? level->glName : brixGenTexture();
        level->glName = name;
        level->width = w;
        level->height = h;
        level->unitFlags = BRIX_TU_NO_MIPMAPS;
        screenScale(level);
        brixBindTextureObject(name);
        brixTexImage(0, format, w, h, pixels);
        i++;
        w /= 2;
        h /= 2;
    }
    chain->count = i;
    free(pixels);
}

Texture* brixScreenTexture() {
    Texture* texture = (Texture*)calloc(1, sizeof(Texture));
    sizeScreenTexture(texture);
    brixProgress();
    return texture;
}

TextureArray* brixRenderTargetChain() {
    TextureArray* chain = (TextureArray*)calloc(1, sizeof(TextureArray));
    chain->levels = (Texture*)calloc(TEXTURE_ARRAY_CAPACITY, sizeof(Texture));
    sizeRenderTargetChain(chain);
    return chain;
}

void brixResizeScreenTextures(Texture* screen, TextureArray* chain) {
    if (screen) sizeScreenTexture(screen);
    if (chain) sizeRenderTargetChain(chain);
}
