#include "bark.h"

#include <algorithm>
#include <cstdint>

namespace {

struct Perm {
    int p[512];
    Perm() {
        uint32_t s = 0x9e3779b9u;
        for (int i = 0; i < 256; ++i)
            p[i] = i;
        for (int i = 255; i > 0; --i) {
            s = s * 1664525u + 1013904223u;
            int j = int((s >> 8) % uint32_t(i + 1));
            std::swap(p[i], p[j]);
        }
        for (int i = 0; i < 256; ++i)
            p[256 + i] = p[i];
    }
};

const Perm perm;

double fade(double t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

double grad(int h, double x, double y, double z) {
    h &= 15;
    double u = h < 8 ? x : y, v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

double ridgeHeight(const BarkStyle& s, V3 p, V3 t) {
    // Stretch space along the branch so that cracks run lengthwise.
    double a = dot(p, t);
    V3 across = p - t * a;
    V3 q = across * s.across + t * (a * s.along);
    V3 w = v3(noise3(q * 0.35 + v3(7.1, 0, 0)), noise3(q * 0.35 + v3(0, 3.3, 0)),
              noise3(q * 0.35 + v3(0, 0, 5.7)));
    double crack = std::fabs(noise3(q + w * 0.6));
    double plates = std::pow(std::min(1.0, crack * 1.6), 0.6);
    double grain = 0.25 * noise3(q * 2.3);
    return plates + grain;
}

} // namespace

double noise3(V3 pt) {
    double fx = std::floor(pt.x), fy = std::floor(pt.y), fz = std::floor(pt.z);
    int X = int(fx) & 255, Y = int(fy) & 255, Z = int(fz) & 255;
    double x = pt.x - fx, y = pt.y - fy, z = pt.z - fz;
    double u = fade(x), v = fade(y), w = fade(z);
    const int* p = perm.p;
    int A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z;
    int B = p[X + 1] + Y, BA = p[B] + Z, BB = p[B + 1] + Z;
    auto L = [](double t, double a, double b) { return a + t * (b - a); };
    return L(w,
             L(v, L(u, grad(p[AA], x, y, z), grad(p[BA], x - 1, y, z)),
               L(u, grad(p[AB], x, y - 1, z), grad(p[BB], x - 1, y - 1, z))),
             L(v, L(u, grad(p[AA + 1], x, y, z - 1), grad(p[BA + 1], x - 1, y, z - 1)),
               L(u, grad(p[AB + 1], x, y - 1, z - 1), grad(p[BB + 1], x - 1, y - 1, z - 1))));
}

V3 barkNormal(const BarkStyle& s, V3 p, V3 n, V3 t, double strength) {
    n = normalized(n);
    t = normalized(t - n * dot(t, n));
    if (strength <= 0) return n;
    double e = 0.15 / s.across;
    double h0 = ridgeHeight(s, p, t);
    V3 g = v3(ridgeHeight(s, p + v3(e, 0, 0), t) - h0, ridgeHeight(s, p + v3(0, e, 0), t) - h0,
              ridgeHeight(s, p + v3(0, 0, e), t) - h0) *
           (1.0 / e);
    g -= n * dot(g, n);
    V3 bumped = normalized(n - g * (s.depth / s.across * strength));
    double shade = 1.0 - s.cavity * strength * std::clamp(1.0 - h0, 0.0, 1.0);
    return bumped * shade;
}
