// Texture units, their flag word and the combine-mode word.
#pragma once

#include <cstdint>

#include "render/state.h"
#include "render/texture.h"

// The texture-unit flag word (see the render-flag word in render/frame.h for the shared
// bit space).
enum : uint32_t {
    BRIX_TU_NEAREST = 0x01,          // nearest filtering instead of linear
    BRIX_TU_CLAMP = 0x02,            // GL_CLAMP on s and t instead of GL_REPEAT
    BRIX_TU_SPHERE_MAP = 0x04,       // sphere-map coordinates on s and t
    BRIX_TU_EYE_LINEAR = 0x08,       // eye-linear coordinates on s and t
    BRIX_TU_OBJECT_LINEAR = 0x10,    // object-linear coordinates from texGenPlaneS/T
    BRIX_TU_NO_MIPMAPS = 0x20,       // minification without mipmap levels
    BRIX_TU_TRILINEAR = 0x04000000,  // GL_LINEAR_MIPMAP_LINEAR minification
    BRIX_TU_ENVIRONMENT = 0x08000000 // environment texture: sphere-map coordinates
};

// The combine-mode word: how a unit combines its texture with the unit before it. The
// first bit set in the order add, modulate, add-signed, interpolate, DOT3 wins.
enum : uint32_t {
    BRIX_COMBINE_REPLACE = 0,          // the previous result passes unchanged
    BRIX_COMBINE_ADD = 0x400,          // previous + texture
    BRIX_COMBINE_MODULATE = 0x1000,    // previous x texture
    BRIX_COMBINE_INTERPOLATE = 0x2000, // by the vertex colour's alpha
    BRIX_COMBINE_DOT3 = 0x4000,        // DOT3 of previous and texture (per-pixel light)
    BRIX_COMBINE_ADD_SIGNED = 0x400000 // previous + texture - 0.5
};

const uint32_t textureUnitFlagMask = 0x0C00003Fu;

// Object-linear generation planes, used with BRIX_TU_OBJECT_LINEAR at the next bind.
extern float texGenPlaneS[4];
extern float texGenPlaneT[4];

void brixSetTextureUnitMode(uint32_t flags);
void brixBindTexture(const Texture* tex, uint32_t flags);
void brixBindTexturePair(const Texture* base, uint32_t baseFlags, const Texture* second,
                         uint32_t secondFlags, uint32_t combine);
// unit: BRIX_TEXTURE0 + 0..3 (any other number binds nothing).
void brixBindLayer(unsigned unit, const Texture* tex, uint32_t flags, uint32_t rgbCombine,
                   uint32_t alphaCombine);
void brixBindLayers(const Texture* base, uint32_t baseFlags, const Texture* layer1, uint32_t flags1,
                    const Texture* layer2, uint32_t flags2, const Texture* layer3, uint32_t flags3,
                    uint32_t combine1, uint32_t combine2, uint32_t combine3);
