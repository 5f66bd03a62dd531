/*
 * Computes bumped bark normals. ridgeHeight warps noise, stretched along the branch axis, into
 * crack plates plus fine grain. barkNormal differentiates that height by finite differences, tilts
 * the smooth normal against its tangential gradient, and shortens the result in cracks.
 */
#include "bark.h"

#include <algorithm>
#include <cmath>

#include "lib/noise.h"

namespace {

double ridgeHeight(const BarkStyle& s, Vec3d p, Vec3d t) {
    // Stretch space along the branch so that cracks run lengthwise.
    double a = dot(p, t);
    Vec3d across = p - t * a;
    Vec3d q = across * s.across + t * (a * s.along);
    Vec3d w = v3(tableNoise3(q * 0.35 + v3(7.1, 0, 0)), tableNoise3(q * 0.35 + v3(0, 3.3, 0)),
                 tableNoise3(q * 0.35 + v3(0, 0, 5.7)));
    // Cracks lie where the warped noise crosses zero; |noise| * 1.6 saturates at 1 on the plate
    // tops.
    double crack = std::fabs(tableNoise3(q + w * 0.6));
    double plates = std::pow(std::min(1.0, crack * 1.6), 0.6);
    double grain = 0.25 * tableNoise3(q * 2.3);
    return plates + grain;
}

} // namespace

Vec3d barkNormal(const BarkStyle& s, Vec3d p, Vec3d n, Vec3d t, double strength) {
    n = normalizeByInverse(n);
    t = normalizeByInverse(t - n * dot(t, n));
    if (strength <= 0) return n;
    double e = 0.15 / s.across;
    double h0 = ridgeHeight(s, p, t);
    Vec3d g = v3(ridgeHeight(s, p + v3(e, 0, 0), t) - h0, ridgeHeight(s, p + v3(0, e, 0), t) - h0,
                 ridgeHeight(s, p + v3(0, 0, e), t) - h0) *
              (1.0 / e);
    // Only the part of the gradient along the surface tilts the normal.
    g -= n * dot(g, n);
    Vec3d bumped = normalizeByInverse(n - g * (s.depth / s.across * strength));
    // Low heights shorten the normal: with cavity 0.45, strength 1 and h0 0 the length is 0.55.
    double shade = 1.0 - s.cavity * strength * std::clamp(1.0 - h0, 0.0, 1.0);
    return bumped * shade;
}
