// The texture record shared by every drawing subsystem.
#pragma once

#include <cstdint>

struct Texture {
    uint32_t glName;
    float scaleS; // used fraction of the texels on s, loaded into the texture matrix
    float scaleT;
    float scaleR;
    int width; // level 0 size in texels
    int height;
    uint32_t unitFlags; // default texture-unit flag word, ORed in at every bind
};

enum { TEXTURE_ARRAY_CAPACITY = 16 };

struct TextureArray {
    int count;
    Texture* levels; // room for TEXTURE_ARRAY_CAPACITY records
};

// Creation flags are ANDed with this: only "no mipmaps" (0x20) and "environment
// texture" (0x08000000) may come from the caller.
const uint32_t textureCreateFlagMask = 0x08000020u;
