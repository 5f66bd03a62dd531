// Gradient noise and cell noise for the generators, pure functions of their arguments, so
// every build makes the same content. The pictures use the single-precision family (which
// can tile), the head models the hashed double-precision one, the bark of the branch
// models the table-driven one; each generator's output depends on its own family.
#pragma once

#include <cstdint>

#include "lib/random.h"
#include "lib/vec.h"

// Pictures. Gradient noise in about [-1, 1]; the 2D form repeats every `period` lattice
// cells on both axes when period > 0, which is what makes tiling textures seamless.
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

// Head models. Gradient noise in about [-1, 1], and its fractal sum with each octave
// turned a little to hide the lattice directions.
double noise3(Vec3d p, uint32_t seed);
double fbm(Vec3d p, int octaves, double gain, uint32_t seed);
// Distances to the nearest and second-nearest jittered cell point (cell size 1), and an
// id of the nearest cell.
struct Cells {
    double f1, f2;
    uint32_t id;
    Vec3d nearest;
};
Cells cells3(Vec3d p, uint32_t seed);

// Branch models' bark: gradient noise in about [-1, 1] from a fixed permutation table.
double tableNoise3(Vec3d p);
