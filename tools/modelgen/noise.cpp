/*
 * Hashes integer lattice points into 32-bit values and builds smooth detail from them. noise3
 * blends hashed gradients from the eight corners of the unit cell around a point, fbm sums octaves
 * of noise3 that are rotated and shrinking in amplitude, and cells3 finds the two nearest of one
 * jittered point per cell among the 27 cells around a point. Every result depends only on the
 * inputs and the seed, through unsigned arithmetic that wraps the same way everywhere.
 */
#include "noise.h"

#include <cmath>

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
    // Keeps the top 24 bits, which a double holds exactly, and scales by 2^-24: 0 gives 0 and
    // 0xFFFFFFFF gives 1 - 2^-24, so the result never reaches 1.
    return (h >> 8) * (1.0 / 16777216.0);
}

// The twelve edge directions of a cube, plus four repeated to make sixteen, picked by
// hash: cheap and free of axis-aligned artefacts at this scale.
static Vec3d gradientAt(int x, int y, int z, uint32_t seed) {
    static const double g[16][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0},
                                    {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
                                    {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1},
                                    {1, 1, 0}, {-1, 1, 0}, {0, -1, 1}, {0, -1, -1}};
    // The top four bits of the hash pick one of the sixteen rows.
    const double* d = g[hash3(x, y, z, seed) >> 28];
    return Vec3d{d[0], d[1], d[2]};
}

static double fade(double t) {
    // 6t^5 - 15t^4 + 10t^3 runs from 0 at t = 0 to 1 at t = 1, with zero slope and curvature at
    // both ends, so cell borders show no crease; fade(0.5) = 0.5.
    return t * t * t * (t * (t * 6 - 15) + 10);
}

double noise3(Vec3d p, uint32_t seed) {
    // floor rather than truncation, so negative coordinates fall in the right cell: -0.3 gives
    // cell -1 and fraction 0.7.
    int ix = static_cast<int>(std::floor(p.x));
    int iy = static_cast<int>(std::floor(p.y));
    int iz = static_cast<int>(std::floor(p.z));
    double fx = p.x - ix, fy = p.y - iy, fz = p.z - iz;
    double u = fade(fx), v = fade(fy), w = fade(fz);
    double c[2][2][2];
    for (int dz = 0; dz < 2; ++dz)
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                Vec3d g = gradientAt(ix + dx, iy + dy, iz + dz, seed);
                // A corner's term is its gradient dotted with the offset from that corner, so it
                // is zero at the corner itself.
                c[dz][dy][dx] = dot(g, Vec3d{fx - dx, fy - dy, fz - dz});
            }
    double x00 = mix(c[0][0][0], c[0][0][1], u), x10 = mix(c[0][1][0], c[0][1][1], u);
    double x01 = mix(c[1][0][0], c[1][0][1], u), x11 = mix(c[1][1][0], c[1][1][1], u);
    // Blends along x, then y, then z with the faded weights, and scales the result by 1.1.
    return 1.1 * mix(mix(x00, x10, v), mix(x01, x11, v), w);
}

double fbm(Vec3d p, int octaves, double gain, uint32_t seed) {
    double sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave gets its own seed, 101 apart.
        sum += amp * noise3(p, seed + 101u * i);
        norm += amp;
        amp *= gain;
        // Rotating each octave a little hides the lattice directions.
        p = Vec3d{1.6 * p.x + 1.2 * p.z, 2.0 * p.y, -1.2 * p.x + 1.6 * p.z} + Vec3d{5.3, 1.7, 9.1};
    }
    // Dividing by the sum of amplitudes keeps the result in noise3's range: 3 octaves at gain 0.5
    // give norm 1.75.
    return sum / norm;
}

Cells cells3(Vec3d p, uint32_t seed) {
    int ix = static_cast<int>(std::floor(p.x));
    int iy = static_cast<int>(std::floor(p.y));
    int iz = static_cast<int>(std::floor(p.z));
    // f1 and f2 start far out, so the first candidate always replaces them.
    Cells r{1e9, 1e9, 0, {0, 0, 0}};
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                uint32_t h = hash3(ix + dx, iy + dy, iz + dz, seed);
                // One hash gives all three coordinates: the second and third re-hash it with other
                // multipliers and offsets, so the jitter differs per axis.
                Vec3d c{ix + dx + hashUnit(h), iy + dy + hashUnit(h * 0x2545F491u + 3),
                        iz + dz + hashUnit(h * 0x9E3779B9u + 11)};
                double d = length(c - p);
                // A nearer point pushes the old nearest into second place; otherwise it can only
                // replace the second.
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
