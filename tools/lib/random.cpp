#include "lib/random.h"

uint32_t hashU32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

uint32_t hashInts(int a, int b, int c, uint32_t seed) {
    // One multiply per coordinate, then a full avalanche: enough for lattice gradients.
    uint32_t h = uint32_t(a) * 0x8da6b343u ^ uint32_t(b) * 0xd8163841u ^ uint32_t(c) * 0xcb1ab31fu ^
                 (seed * 0x9e3779b9u);
    return hashU32(h);
}

float hashFloat(uint32_t key) {
    return float(hashU32(key) >> 8) * (1.f / 16777216.f);
}

uint32_t hash3(int x, int y, int z, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(z) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

double hashUnit(uint32_t h) {
    return (h >> 8) * (1.0 / 16777216.0);
}

float rngFloat(Rng& r) {
    r.state = r.state * 747796405u + 2891336453u;
    return hashFloat(r.state);
}

float rngRange(Rng& r, float a, float b) {
    return a + (b - a) * rngFloat(r);
}
