/*
 * Integer hashes turn lattice coordinates and seeds into gradients and uniform floats.
 * gradientNoise2 and gradientNoise3 blend the dot products of those gradients using quintic fade
 * weights. The fbm functions add octaves at doubling frequency, scale each by a falling amplitude
 * and divide by the amplitude total. fbmTile passes each octave's cell count as the 2D period, so
 * every octave repeats over one tile. Each octave gets its own seed, seed + octave × 1013. No
 * state is held here apart from an Rng that the caller owns.
 */
#include "noise.h"

#include <cmath>

// Alternating xor-shifts and odd multiplies let every input bit reach every output bit. Each step
// is a bijection on 32 bits, so distinct inputs always give distinct outputs.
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

// Keeps the top 24 bits, which a float mantissa holds exactly, and scales them by 2^-24. The
// largest result is therefore 1 - 2^-24, and 1.0 is never returned.
float hashFloat(uint32_t key) {
    return float(hashU32(key) >> 8) * (1.f / 16777216.f);
}

// Advances a 32-bit linear congruential state, wrapping on overflow, and returns a hash of the new
// state rather than the state itself. The caller must set state before the first call.
float rngFloat(Rng& r) {
    r.state = r.state * 747796405u + 2891336453u;
    return hashFloat(r.state);
}

float rngRange(Rng& r, float a, float b) {
    return a + (b - a) * rngFloat(r);
}

// The quintic 6t^5 - 15t^4 + 10t^3 is 0 at t=0 and 1 at t=1, with zero first and second
// derivatives at both ends, so neighbouring cells join without creases. At t=0.5 it gives 0.5.
static float fade(float t) {
    return t * t * t * (t * (t * 6.f - 15.f) + 10.f);
}

// 16 evenly spread unit directions for the 2D lattice.
static const float kGrad2[16][2] = {
    {1.f, 0.f},  {0.92388f, 0.38268f},   {0.70711f, 0.70711f},   {0.38268f, 0.92388f},
    {0.f, 1.f},  {-0.38268f, 0.92388f},  {-0.70711f, 0.70711f},  {-0.92388f, 0.38268f},
    {-1.f, 0.f}, {-0.92388f, -0.38268f}, {-0.70711f, -0.70711f}, {-0.38268f, -0.92388f},
    {0.f, -1.f}, {0.38268f, -0.92388f},  {0.70711f, -0.70711f},  {0.92388f, -0.38268f}};

// The twelve cube-edge directions, with four repeated to fill 16 slots.
static const float kGrad3[16][3] = {
    {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
    {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}, {1, 1, 0}, {-1, 1, 0}, {0, -1, 1}, {0, -1, -1}};

float gradientNoise2(float x, float y, int period, uint32_t seed) {
    float fx0 = std::floor(x), fy0 = std::floor(y);
    int ix = int(fx0), iy = int(fy0);
    float dx = x - fx0, dy = y - fy0;
    auto corner = [&](int ox, int oy) {
        int cx = ix + ox, cy = iy + oy;
        // Only the hash input wraps; dx and dy stay local, so the noise matches across the seam.
        // Adding period handles negative cells, e.g. cx = -1 with period 4 gives ((-1 % 4) + 4) %
        // 4 = 3.
        if (period > 0) {
            cx = ((cx % period) + period) % period;
            cy = ((cy % period) + period) % period;
        }
        // The low four hash bits pick one of the 16 gradients.
        const float* g = kGrad2[hashInts(cx, cy, 0, seed) & 15];
        return g[0] * (dx - ox) + g[1] * (dy - oy);
    };
    float u = fade(dx), v = fade(dy);
    float a = corner(0, 0), b = corner(1, 0), c = corner(0, 1), d = corner(1, 1);
    float top = a + (b - a) * u, bot = c + (d - c) * u;
    return 1.41421f * (top + (bot - top) * v);
}

float gradientNoise3(float x, float y, float z, uint32_t seed) {
    float fx0 = std::floor(x), fy0 = std::floor(y), fz0 = std::floor(z);
    int ix = int(fx0), iy = int(fy0), iz = int(fz0);
    float dx = x - fx0, dy = y - fy0, dz = z - fz0;
    auto corner = [&](int ox, int oy, int oz) {
        // Unlike the 2D form, corners never wrap, so this noise does not tile.
        const float* g = kGrad3[hashInts(ix + ox, iy + oy, iz + oz, seed) & 15];
        return g[0] * (dx - ox) + g[1] * (dy - oy) + g[2] * (dz - oz);
    };
    float u = fade(dx), v = fade(dy), w = fade(dz);
    float c000 = corner(0, 0, 0), c100 = corner(1, 0, 0), c010 = corner(0, 1, 0),
          c110 = corner(1, 1, 0), c001 = corner(0, 0, 1), c101 = corner(1, 0, 1),
          c011 = corner(0, 1, 1), c111 = corner(1, 1, 1);
    float x00 = c000 + (c100 - c000) * u, x10 = c010 + (c110 - c010) * u;
    float x01 = c001 + (c101 - c001) * u, x11 = c011 + (c111 - c011) * u;
    float y0 = x00 + (x10 - x00) * v, y1 = x01 + (x11 - x01) * v;
    return y0 + (y1 - y0) * w;
}

float fbmTile(float u, float v, int cells, int octaves, float gain, uint32_t seed) {
    float sum = 0.f, amp = 1.f, norm = 0.f;
    int n = cells;
    for (int o = 0; o < octaves; o++) {
        // Cells double each octave, and each octave's period is its own cell count. For cells 3
        // and 5 octaves the periods are 3, 6, 12, 24 and 48, and all of them repeat on the unit
        // tile. octaves must be at least 1, or norm stays zero.
        sum += amp * gradientNoise2(u * n, v * n, n, seed + uint32_t(o) * 1013u);
        norm += amp;
        amp *= gain;
        n *= 2;
    }
    return sum / norm;
}

float fbm3(float x, float y, float z, int octaves, float gain, uint32_t seed) {
    float sum = 0.f, amp = 1.f, norm = 0.f, f = 1.f;
    for (int o = 0; o < octaves; o++) {
        sum += amp * gradientNoise3(x * f, y * f, z * f, seed + uint32_t(o) * 1013u);
        norm += amp;
        amp *= gain;
        f *= 2.f;
    }
    return sum / norm;
}

// norm is summed over every octave before any are faded, so dropping fine octaves lowers the
// amplitude instead of renormalising. Seeds match fbm3, so the coarse octaves are identical to
// fbm3's.
float fbm3Filtered(float x, float y, float z, int octaves, float gain, float footprint,
                   uint32_t seed) {
    float norm = 0.f, a = 1.f;
    for (int o = 0; o < octaves; o++, a *= gain)
        norm += a;
    float sum = 0.f, amp = 1.f, f = 1.f;
    for (int o = 0; o < octaves; o++) {
        // An octave of wavelength 1/f survives while it spans a few footprints.
        float keep = 1.f - std::fmin(1.f, std::fmax(0.f, (footprint * f - 0.25f) / 0.25f));
        // f only grows, so once one octave is dropped every finer one would be too.
        if (keep <= 0.f) break;
        sum += keep * amp * gradientNoise3(x * f, y * f, z * f, seed + uint32_t(o) * 1013u);
        amp *= gain;
        f *= 2.f;
    }
    return sum / norm;
}
