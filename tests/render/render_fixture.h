// Shared set-up for the rendering tests: one hidden 640 x 480 context at 4:3 (so the
// window's picture band is (0, 60, 640, 360)), hand-made textures and pixel reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "render/gl.h"
#include "render/texture.h"

struct Rgba {
    int r, g, b, a;
};

// Near-equality of a read-back pixel: llvmpipe rounds the combiner stages slightly
// differently from a float model of them.
::testing::AssertionResult pixelNear(const Rgba& actual, const Rgba& expected, int tolerance = 2);

Rgba readPixel(int x, int y);

// A texture with one level (unitFlags 0x20 unless given) filled texel by texel.
Texture makeTexture(int width, int height, const std::function<Rgba(int x, int y)>& texel,
                    uint32_t unitFlags = 0x20, float scaleS = 1.0f, float scaleT = 1.0f);
Texture makeSolidTexture(int width, int height, Rgba colour, uint32_t unitFlags = 0x20);

// Every test starts from a fresh frame on the window with the 4:3 setting and ends by
// checking that nothing it did raised a GL error.
class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Clears the whole back buffer to a colour (scissor off, full window viewport).
    void fillWindow(Rgba colour);
};
