/*
 * Holds three families of lattice noise. The single-precision functions hash each lattice corner
 * to one of 16 gradients and blend the corners' dot products with the quintic fade. They sum
 * octaves of doubling frequency, each with its own seed, and the 2D form wraps corner coordinates
 * so that it tiles. noise3, fbm and cells3 work in double precision through hash3, and tableNoise3
 * indexes a permutation built once at start-up.
 */
#include "lib/noise.h"

#include <algorithm>
#include <cmath>

namespace {

// 6t^5 - 15t^4 + 10t^3, in the caller's precision.
template <typename T> T fade(T t) {
    // fade(0) = 0, fade(0.5) = 0.5 and fade(1) = 1, with zero first and second derivatives at both
    // ends, so blends meet smoothly across cell borders.
    return t * t * t * (t * (t * T(6) - T(15)) + T(10));
}

// 16 evenly spread unit directions for the 2D lattice.
const float kGrad2[16][2] = {
    {1.f, 0.f},  {0.92388f, 0.38268f},   {0.70711f, 0.70711f},   {0.38268f, 0.92388f},
    {0.f, 1.f},  {-0.38268f, 0.92388f},  {-0.70711f, 0.70711f},  {-0.92388f, 0.38268f},
    {-1.f, 0.f}, {-0.92388f, -0.38268f}, {-0.70711f, -0.70711f}, {-0.38268f, -0.92388f},
    {0.f, -1.f}, {0.38268f, -0.92388f},  {0.70711f, -0.70711f},  {0.92388f, -0.38268f}};

// The twelve cube-edge directions, with four repeated to fill 16 slots: cheap and free
// of axis-aligned artefacts.
const float kGrad3[16][3] = {
    {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
    {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}, {1, 1, 0}, {-1, 1, 0}, {0, -1, 1}, {0, -1, -1}};

} // namespace

float gradientNoise2(float x, float y, int period, uint32_t seed) {
    // floor before the cast sends negative coordinates to the lower corner: x = -0.5 gives cell -1
    // and dx = 0.5.
    float fx0 = std::floor(x), fy0 = std::floor(y);
    int ix = int(fx0), iy = int(fy0);
    float dx = x - fx0, dy = y - fy0;
    auto corner = [&](int ox, int oy) {
        int cx = ix + ox, cy = iy + oy;
        if (period > 0) {
            // The second modulo makes wrapped coordinates non-negative: with period 4, cx = -1
            // gives -1 % 4 = -1, then 3.
            cx = ((cx % period) + period) % period;
            cy = ((cy % period) + period) % period;
        }
        // Corners a period apart hash the same, so the noise repeats exactly.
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
        const float* g = kGrad3[hashInts(ix + ox, iy + oy, iz + oz, seed) & 15];
        return g[0] * (dx - ox) + g[1] * (dy - oy) + g[2] * (dz - oz);
    };
    float u = fade(dx), v = fade(dy), w = fade(dz);
    if (dy == 0.f) {
        // On a lattice plane (a floor sampled at a whole-number height): the far corners
        // weigh nothing, and leaving them out gives the same value at half the hashing.
        float c000 = corner(0, 0, 0), c100 = corner(1, 0, 0);
        float c001 = corner(0, 0, 1), c101 = corner(1, 0, 1);
        float y0 = c000 + (c100 - c000) * u, y1 = c001 + (c101 - c001) * u;
        return y0 + (y1 - y0) * w;
    }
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
        // Each octave's period equals its cell count, so every octave wraps at u = 1; with cells
        // 4, the third octave uses 16 cells and period 16. Offsetting the seed by 1013 per octave
        // gives each octave its own gradients.
        sum += amp * gradientNoise2(u * n, v * n, n, seed + uint32_t(o) * 1013u);
        norm += amp;
        amp *= gain;
        n *= 2;
    }
    // Dividing by the summed amplitudes keeps the range of a single octave: with gain 0.5 and 3
    // octaves, norm is 1.75.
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

float fbm3Filtered(float x, float y, float z, int octaves, float gain, float footprint,
                   uint32_t seed) {
    // norm counts every octave, including those faded out below, so fading lowers the sum's
    // amplitude instead of rescaling what remains.
    float norm = 0.f, a = 1.f;
    for (int o = 0; o < octaves; o++, a *= gain)
        norm += a;
    float sum = 0.f, amp = 1.f, f = 1.f;
    for (int o = 0; o < octaves; o++) {
        // An octave of wavelength 1/f survives while it spans a few footprints.
        float keep = 1.f - std::fmin(1.f, std::fmax(0.f, (footprint * f - 0.25f) / 0.25f));
        if (keep <= 0.f) break;
        sum += keep * amp * gradientNoise3(x * f, y * f, z * f, seed + uint32_t(o) * 1013u);
        amp *= gain;
        f *= 2.f;
    }
    return sum / norm;
}

double noise3(Vec3d p, uint32_t seed) {
    int ix = static_cast<int>(std::floor(p.x));
    int iy = static_cast<int>(std::floor(p.y));
    int iz = static_cast<int>(std::floor(p.z));
    double fx = p.x - ix, fy = p.y - iy, fz = p.z - iz;
    double u = fade(fx), v = fade(fy), w = fade(fz);
    double c[2][2][2];
    for (int dz = 0; dz < 2; ++dz)
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                // The top 4 bits of the hash pick one of the 16 gradients.
                const float* g = kGrad3[hash3(ix + dx, iy + dy, iz + dz, seed) >> 28];
                c[dz][dy][dx] = dot(Vec3d{g[0], g[1], g[2]}, Vec3d{fx - dx, fy - dy, fz - dz});
            }
    double x00 = mix(c[0][0][0], c[0][0][1], u), x10 = mix(c[0][1][0], c[0][1][1], u);
    double x01 = mix(c[1][0][0], c[1][0][1], u), x11 = mix(c[1][1][0], c[1][1][1], u);
    return 1.1 * mix(mix(x00, x10, v), mix(x01, x11, v), w);
}

double fbm(Vec3d p, int octaves, double gain, uint32_t seed) {
    double sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * noise3(p, seed + 101u * i);
        norm += amp;
        amp *= gain;
        // Rotating each octave a little hides the lattice directions.
        p = Vec3d{1.6 * p.x + 1.2 * p.z, 2.0 * p.y, -1.2 * p.x + 1.6 * p.z} + Vec3d{5.3, 1.7, 9.1};
    }
    return sum / norm;
}

Cells cells3(Vec3d p, uint32_t seed) {
    int ix = static_cast<int>(std::floor(p.x));
    int iy = static_cast<int>(std::floor(p.y));
    int iz = static_cast<int>(std::floor(p.z));
    Cells r{1e9, 1e9, 0, {0, 0, 0}};
    // The 27 cells around p's cell each hold one point. Each point is offset from its cell's
    // corner by three values derived from that cell's hash.
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                uint32_t h = hash3(ix + dx, iy + dy, iz + dz, seed);
                Vec3d c{ix + dx + hashUnit(h), iy + dy + hashUnit(h * 0x2545F491u + 3),
                        iz + dz + hashUnit(h * 0x9E3779B9u + 11)};
                double d = length(c - p);
                // A new nearest point demotes the old one to second place; id is the hash of the
                // nearest point's cell.
                if (d < r.f1) {
                    r.f2 = r.f1;
                    r.f1 = d;
                    r.id = h;
                    r.nearest = c;
                } else if (d < r.f2) {
                    r.f2 = d;
                }
            }
    return r;
}

namespace {

struct Permutation {
    int p[512];
    Permutation() {
        uint32_t s = 0x9e3779b9u;
        for (int i = 0; i < 256; ++i)
            p[i] = i;
        // A Fisher–Yates shuffle driven by a linear congruential generator with a fixed start, so
        // the table is the same on every run. j comes from the generator's higher bits and lies in
        // [0, i].
        for (int i = 255; i > 0; --i) {
            s = s * 1664525u + 1013904223u;
            int j = int((s >> 8) % uint32_t(i + 1));
            std::swap(p[i], p[j]);
        }
        // Doubling to 512 entries covers the largest index used below: p[X] + Y is at most 510,
        // and p[A + 1] + Z + 1 at most 511.
        for (int i = 0; i < 256; ++i)
            p[256 + i] = p[i];
    }
};

const Permutation permutation;

double grad(int h, double x, double y, double z) {
    h &= 15;
    // The low 4 bits choose two of x, y and z, and bits 0 and 1 choose their signs. The result is
    // the dot product with a gradient of two ±1 components.
    double u = h < 8 ? x : y, v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

} // namespace

double tableNoise3(Vec3d pt) {
    double fx = std::floor(pt.x), fy = std::floor(pt.y), fz = std::floor(pt.z);
    // Masking to 255 makes the bark noise repeat every 256 units on each axis.
    int X = int(fx) & 255, Y = int(fy) & 255, Z = int(fz) & 255;
    double x = pt.x - fx, y = pt.y - fy, z = pt.z - fz;
    double u = fade(x), v = fade(y), w = fade(z);
    const int* p = permutation.p;
    int A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z;
    int B = p[X + 1] + Y, BA = p[B] + Z, BB = p[B + 1] + Z;
    return mix(mix(mix(grad(p[AA], x, y, z), grad(p[BA], x - 1, y, z), u),
                   mix(grad(p[AB], x, y - 1, z), grad(p[BB], x - 1, y - 1, z), u), v),
               mix(mix(grad(p[AA + 1], x, y, z - 1), grad(p[BA + 1], x - 1, y, z - 1), u),
                   mix(grad(p[AB + 1], x, y - 1, z - 1), grad(p[BB + 1], x - 1, y - 1, z - 1), u),
                   v),
               w);
}
