// Hash-based random numbers and gradient noise. Everything is a pure function of its
// arguments and a seed, so every build draws the same pictures.
#pragma once

#include <cstdint>

uint32_t hashU32(uint32_t x);
uint32_t hashInts(int a, int b, int c, uint32_t seed);
// Uniform in [0, 1) from any integer key.
float hashFloat(uint32_t key);

// Small sequential generator for placing things (trees, cracks, veins).
struct Rng {
    uint32_t state;
};
float rngFloat(Rng& r);                   // [0, 1)
float rngRange(Rng& r, float a, float b); // [a, b)

// Gradient noise in about [-1, 1]. The 2D form repeats every `period` lattice cells on
// both axes when period > 0, which is what makes tiling textures seamless.
float gradientNoise2(float x, float y, int period, uint32_t seed);
float gradientNoise3(float x, float y, float z, uint32_t seed);

// Fractal sums. The tiling form takes texture coordinates (one tile = 1.0) and a base
// number of cells per tile; each octave doubles the cells so it tiles as well.
float fbmTile(float u, float v, int cells, int octaves, float gain, uint32_t seed);
float fbm3(float x, float y, float z, int octaves, float gain, uint32_t seed);
// Same as fbm3, but octaves finer than `footprint` (in the caller's units) fade out, so a
// surface seen at a grazing angle or through a coarse grid does not alias.
float fbm3Filtered(float x, float y, float z, int octaves, float gain, float footprint,
                   uint32_t seed);
