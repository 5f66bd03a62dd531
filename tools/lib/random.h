// Deterministic random numbers for the generators: integer hashes, and three small
// sequential generators. Each generator's content was drawn with one of them and depends
// on its exact sequence, so they stay separate: Rng for the pictures, Rng64 for the
// branch models, XorShift32 for the music's noise sources.
#pragma once

#include <cstdint>

// Full-avalanche hash of one word. Inline with the two below: the picture generators
// call them several times per noise sample.
inline uint32_t hashU32(uint32_t x) {
    // Xor-shift, multiply, twice, and a last xor-shift: spreads every input bit over the word.
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    return x ^ (x >> 16);
}
// Hash of a lattice point for the pictures' noise.
inline uint32_t hashInts(int a, int b, int c, uint32_t seed) {
    // One multiply per coordinate, then a full avalanche: enough for lattice gradients.
    uint32_t h = uint32_t(a) * 0x8da6b343u ^ uint32_t(b) * 0xd8163841u ^ uint32_t(c) * 0xcb1ab31fu ^
                 (seed * 0x9e3779b9u);
    return hashU32(h);
}
// Uniform in [0, 1) from any integer key.
inline float hashFloat(uint32_t key) {
    return float(hashU32(key) >> 8) * (1.f / 16777216.f);
}
// Hash of a lattice point for the models' noise and cells.
uint32_t hash3(int x, int y, int z, uint32_t seed);
// The top 24 bits of a hash as [0, 1).
double hashUnit(uint32_t h);

// For placing things in pictures (trees, cracks, veins).
struct Rng {
    uint32_t state;
};
float rngFloat(Rng& r);                   // [0, 1)
float rngRange(Rng& r, float a, float b); // [a, b)

// For growing the branch models.
struct Rng64 {
    uint64_t state;
    explicit Rng64(uint64_t seed) : state(seed * 0x9e3779b97f4a7c15ull + 1) {}
    double uniform() { // 0..1
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) * (1.0 / 9007199254740992.0);
    }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
};

// xorshift32: tiny and fast enough to run per sample in the synthesiser.
struct XorShift32 {
    uint32_t state;
};
inline uint32_t rngNext(XorShift32& r) {
    uint32_t x = r.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    r.state = x;
    return x;
}
// Uniform in [-1, 1).
inline float rngNoise(XorShift32& r) {
    return (float)(rngNext(r) >> 8) * (2.0f / 16777216.0f) - 1.0f;
}
// Uniform in [0, 1).
inline float rngUnit(XorShift32& r) {
    return (float)(rngNext(r) >> 8) * (1.0f / 16777216.0f);
}
