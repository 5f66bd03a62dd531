// Signed-distance building blocks. Distances are exact or slight underestimates, which is
// all that surface projection and normal estimation need.
#pragma once

#include <algorithm>
#include <cmath>

#include "lib/vec.h"

inline double sdSphere(Vec3d p, Vec3d c, double r) {
    return length(p - c) - r;
}

// Ellipsoid distance bound (exact on the axes, close elsewhere).
inline double sdEllipsoid(Vec3d p, Vec3d c, Vec3d r) {
    Vec3d q = p - c;
    double k0 = length(Vec3d{q.x / r.x, q.y / r.y, q.z / r.z});
    double k1 = length(Vec3d{q.x / (r.x * r.x), q.y / (r.y * r.y), q.z / (r.z * r.z)});
    if (k1 < 1e-12) return -std::min(r.x, std::min(r.y, r.z));
    return k0 * (k0 - 1.0) / k1;
}

inline double sdCapsule(Vec3d p, Vec3d a, Vec3d b, double r) {
    Vec3d pa = p - a, ba = b - a;
    double h = clamp01(dot(pa, ba) / dot(ba, ba));
    return length(pa - ba * h) - r;
}

// Capsule whose radius runs from ra at a to rb at b.
inline double sdTaperedCapsule(Vec3d p, Vec3d a, Vec3d b, double ra, double rb) {
    Vec3d pa = p - a, ba = b - a;
    double h = clamp01(dot(pa, ba) / dot(ba, ba));
    return length(pa - ba * h) - mix(ra, rb, h);
}

// Polynomial smooth minimum: blends two shapes over a band of width k.
inline double smin(double a, double b, double k) {
    if (k <= 0) return std::min(a, b);
    double h = clamp01(0.5 + 0.5 * (b - a) / k);
    return mix(b, a, h) - k * h * (1.0 - h);
}
inline double smax(double a, double b, double k) {
    return -smin(-a, -b, k);
}
// Carves b out of a with a rounded edge.
inline double ssub(double a, double b, double k) {
    return smax(a, -b, k);
}
