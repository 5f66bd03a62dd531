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

// The used area of a screen-sized texture: the window width by the letterboxed height.
static void screenScale(Texture* texture) {
    texture->scaleS = (float)screenWidth / (float)screenTexWidth;
    texture->scaleT = (float)screenHeight * aspectFactor / (float)screenTexHeight;
    texture->scaleR = 1.0f;
}

Texture* brixScreenTexture() {
    int format = brixTargetFormat();
    size_t bytes = (size_t)screenTexWidth * screenTexHeight * 4;
    unsigned char* pixels = (unsigned char*)calloc(1, bytes);
    Texture* texture = (Texture*)calloc(1, sizeof(Texture));
    uint32_t name = brixGenTexture();
    texture->glName = name;
    texture->unitFlags = BRIX_TU_NO_MIPMAPS | BRIX_TU_CLAMP;
    texture->width = screenTexWidth;
    texture->height = screenTexHeight;
    screenScale(texture);
    brixBindTextureObject(name);
    brixTexImage(0, format, screenTexWidth, screenTexHeight, pixels);
    brixProgress();
    free(pixels);
    return texture;
}

TextureArray* brixRenderTargetChain() {
    TextureArray* chain = (TextureArray*)calloc(1, sizeof(TextureArray));
    chain->levels = (Texture*)calloc(TEXTURE_ARRAY_CAPACITY, sizeof(Texture));
    int w = screenTexWidth, h = screenTexHeight;
    unsigned char* pixels = (unsigned char*)calloc(1, (size_t)w * h * 4);
    int format = brixTargetFormat();
    int i = 0;
    // Halving stops at the record's capacity; no real screen comes near it (65536 wide).
    while (w + h > 5 && i < TEXTURE_ARRAY_CAPACITY) {
        Texture* level = &chain->levels[i];
        uint32_t name = brixGenTexture();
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
    return chain;
}
