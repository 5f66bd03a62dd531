/*
 * Numeric helpers and the engine's one linear congruential generator. Its global state is advanced
 * by both brixRandom and brixRandomFloat, so the two share one sequence. brixNormalize and
 * brixTriangleNormal both end in scaleToUnit, and brixPow2Size rounds only while npotSupported is
 * not 1.
 */
#include "core/math.h"

#include <cmath>

uint32_t randomState = 0;
int npotSupported = 0;

float brixSaturate(float x) {
    if (x < 0.0f) return 0.0f;
    if (x > 1.0f) return 1.0f;
    return x;
}

static uint32_t nextRandomState() {
    // Wraps modulo 2^32: from 0 the first states are 1, then 69070.
    randomState = randomState * 69069u + 1u;
    return randomState;
}

int brixRandom() { return (int)(nextRandomState() >> 17); }

float brixRandomFloat() { return (float)((double)nextRandomState() * (1.0 / 4294967296.0)); }

Vec3 brixMakeVec3(float x, float y, float z) { return Vec3{x, y, z}; }

int brixPow2Size(int size) {
    if (npotSupported == 1) return size;
    int result = 0;
    // Keeps hi of the bracket lo < size <= hi: 300 gives 512, and 512 stays 512; 1 or less, or
    // above 65536, gives 0.
    for (int i = 0; i < 16; i++) {
        int lo = (int)pow(2.0, i);
        int hi = (int)pow(2.0, i + 1);
        if (lo < size && size <= hi) result = hi;
    }
    return result;
}

// Scales (x, y, z) to unit length; the length is taken in double precision.
static void scaleToUnit(double x, double y, double z, Vec3* out) {
    double length = sqrt(x * x + y * y + z * z);
    // The negated test also sends a NaN length here.
    if (!(length > 0.0)) {
        // Degenerate input: a defined zero vector rather than NaN.
        *out = Vec3{0.0f, 0.0f, 0.0f};
        return;
    }
    float inv = (float)(1.0 / length);
    out->x = (float)x * inv;
    out->y = (float)y * inv;
    out->z = (float)z * inv;
}

void brixNormalize(Vec3* v) { scaleToUnit(v->x, v->y, v->z, v); }

void brixTriangleNormal(const Vec3* p0, const Vec3* p1, const Vec3* p2, Vec3* out) {
    float ux = p0->x - p2->x, uy = p0->y - p2->y, uz = p0->z - p2->z;
    float vx = p1->x - p2->x, vy = p1->y - p2->y, vz = p1->z - p2->z;
    float cx = uy * vz - uz * vy;
    float cy = uz * vx - ux * vz;
    float cz = ux * vy - uy * vx;
    scaleToUnit(cx, cy, cz, out);
}
