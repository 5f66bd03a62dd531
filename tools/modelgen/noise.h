// Deterministic hash noise in 3D: the same surface detail on every build and platform.
#pragma once

#include <cstdint>

#include "vec.h"

uint32_t hash3(int x, int y, int z, uint32_t seed);
double hashUnit(uint32_t h); // [0, 1)

// Gradient noise in about [-1, 1].
double noise3(Vec3d p, uint32_t seed);
double fbm(Vec3d p, int octaves, double gain, uint32_t seed);

// Distances to the nearest and second-nearest jittered cell point (cell size 1), and
// an id of the nearest cell.
struct Cells {
    double f1, f2;
    uint32_t id;
    Vec3d nearest;
};
Cells cells3(Vec3d p, uint32_t seed);
