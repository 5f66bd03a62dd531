#include "resources/gentex.h"

#include <cstdlib>
#include <cstring>

#include "core/settings.h"
#include "render/gl.h"
#include "render/texunit.h"
#include "resources/mipmap.h"
#include "core/hooks.h"
#include "core/math.h"

// Fills the record of a generated texture that keeps the caller's scale unchanged.
static Texture* newTexture(int width, int height, Vec3 scale, uint32_t effective) {
    Texture* texture = (Texture*)calloc(1, sizeof(Texture));
    GLuint name = 0;
    glGenTextures(1, &name);
    texture->glName = name;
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
    glBindTexture(GL_TEXTURE_2D, texture->glName);
    if (effective & BRIX_TU_NO_MIPMAPS)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels);
    else
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                          pixels);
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
    glBindTexture(GL_TEXTURE_2D, texture->glName);
    if (effective & BRIX_TU_NO_MIPMAPS)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels);
    else
        brixBuildMipmaps(width, height, pixels);
    brixProgress();
    free(pixels);
    return texture;
}

int brixTargetFormat() {
    GLint red = 0, green = 0, blue = 0, alpha = 0;
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    return red + green + blue + alpha < 32 ? GL_RGB8 : GL_RGBA8;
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
    GLuint name = 0;
    glGenTextures(1, &name);
    texture->glName = name;
    texture->unitFlags = BRIX_TU_NO_MIPMAPS | BRIX_TU_CLAMP;
    texture->width = screenTexWidth;
    texture->height = screenTexHeight;
    screenScale(texture);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, format, screenTexWidth, screenTexHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels);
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
        GLuint name = 0;
        glGenTextures(1, &name);
        level->glName = name;
        level->width = w;
        level->height = h;
        level->unitFlags = BRIX_TU_NO_MIPMAPS;
        screenScale(level);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        i++;
        w /= 2;
        h /= 2;
    }
    chain->count = i;
    free(pixels);
    return chain;
}
