// Math helpers and the one pseudo-random generator of the engine.
//
// The generator is never reseeded: every run draws the same sequence in the same call
// order, which fixes the noise textures and the per-frame jitter of the show.
#pragma once

#include <cstdint>

#include "core/types.h"

extern uint32_t randomState;  // zero at process start
extern int npotSupported;     // 0: texture sizes are always rounded to powers of two

float brixSaturate(float x);
int brixRandom();        // 0..32767, the top 15 bits of the new state
float brixRandomFloat(); // [0, 1]; the 128 largest states round to exactly 1.0
Vec3 brixMakeVec3(float x, float y, float z);
int brixPow2Size(int size);
// A zero-length vector is left as (0, 0, 0) instead of becoming NaN.
void brixNormalize(Vec3* v);
// Unit normal of (p0 - p2) x (p1 - p2); (0, 0, 0) for a degenerate triangle.
void brixTriangleNormal(const Vec3* p0, const Vec3* p1, const Vec3* p2, Vec3* out);
