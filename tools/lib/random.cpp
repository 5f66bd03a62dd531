#include "lib/random.h"

namespace {

// Xor-shift, multiply, twice, and a last xor-shift: spreads every input bit over the word,
// like hashU32 with other shifts and multipliers.
uint32_t avalanche(uint32_t x, int s1, uint32_t m1, int s2, uint32_t m2, int s3) {
    x ^= x >> s1;
    x *= m1;
    x ^= x >> s2;
    x *= m2;
    return x ^ (x >> s3);
}

} // namespace

uint32_t hash3(int x, int y, int z, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(z) * 0x27D4EB2Fu;
    return avalanche(h, 15, 0x2C1B3C6Du, 12, 0x297A2D39u, 15);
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
