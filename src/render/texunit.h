// Texture units, their flag word and the combine-mode word.
#pragma once

#include <cstdint>

#include "render/gl.h"
#include "render/texture.h"

const uint32_t textureUnitFlagMask = 0x0C00003Fu;

// Object-linear generation planes, used with flag 0x10 at the next bind.
extern float texGenPlaneS[4];
extern float texGenPlaneT[4];

void brixSetTextureUnitMode(uint32_t flags);
void brixBindTexture(const Texture* tex, uint32_t flags);
void brixBindTexturePair(const Texture* base, uint32_t baseFlags, const Texture* second,
                         uint32_t secondFlags, uint32_t combine);
void brixBindLayer(GLenum unit, const Texture* tex, uint32_t flags, uint32_t rgbCombine,
                   uint32_t alphaCombine);
void brixBindLayers(const Texture* base, uint32_t baseFlags, const Texture* layer1, uint32_t flags1,
                    const Texture* layer2, uint32_t flags2, const Texture* layer3, uint32_t flags3,
                    uint32_t combine1, uint32_t combine2, uint32_t combine3);
