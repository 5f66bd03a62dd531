// Double-precision vector maths for the content generators; results are narrowed to
// float only when a file is written.
#pragma once

#include <cmath>

#include "lib/scalar.h"

struct Vec3d {
    double x = 0, y = 0, z = 0;
};

inline Vec3d v3(double x, double y, double z) {
    return Vec3d{x, y, z};
}
inline Vec3d operator+(Vec3d a, Vec3d b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3d operator-(Vec3d a, Vec3d b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3d operator-(Vec3d a) {
    return {-a.x, -a.y, -a.z};
}
inline Vec3d operator*(Vec3d a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline Vec3d operator*(double s, Vec3d a) {
    return {a.x * s, a.y * s, a.z * s};
}
inline Vec3d operator/(Vec3d a, double s) {
    return {a.x / s, a.y / s, a.z / s};
}
inline Vec3d& operator+=(Vec3d& a, Vec3d b) {
    return a = a + b;
}
inline Vec3d& operator-=(Vec3d& a, Vec3d b) {
    return a = a - b;
}
inline Vec3d mul(Vec3d a, Vec3d b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline double dot(Vec3d a, Vec3d b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3d cross(Vec3d a, Vec3d b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Vec3d a) {
    return std::sqrt(dot(a, a));
}
// a / |a|, or zero for the zero vector.
inline Vec3d normalize(Vec3d a) {
    double l = length(a);
    return l > 0 ? a / l : Vec3d{0, 0, 0};
}
// a * (1 / |a|): one rounding more than normalize. The branch models are grown with it,
// and their files depend on its last bits.
inline Vec3d normalizeByInverse(Vec3d a) {
    double l = length(a);
    return l > 0 ? a * (1.0 / l) : Vec3d{0, 0, 0};
}
inline Vec3d lerp(Vec3d a, Vec3d b, double t) {
    return a + (b - a) * t;
}

// The point of the segment from a along e nearest to p, and its parameter t in [0, 1].
inline Vec3d nearestOnSegment(Vec3d p, Vec3d a, Vec3d e, double* t) {
    double len2 = dot(e, e);
    *t = len2 > 0 ? clampd(dot(p - a, e) / len2, 0.0, 1.0) : 0.0;
    return a + e * *t;
}

// Any unit vector perpendicular to n.
inline Vec3d perpendicular(Vec3d n) {
    Vec3d a = std::fabs(n.x) < 0.6 ? v3(1, 0, 0) : v3(0, 1, 0);
    return normalizeByInverse(cross(n, a));
}

// Rotation of v about the unit axis k by angle a (Rodrigues).
inline Vec3d rotateAbout(Vec3d v, Vec3d k, double a) {
    double c = std::cos(a), s = std::sin(a);
    return v * c + cross(k, v) * s + k * (dot(k, v) * (1 - c));
}

// Rotations about the coordinate axes by angle a (radians), right-handed.
inline Vec3d rotateY(Vec3d p, double a) {
    double c = std::cos(a), s = std::sin(a);
    return {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
}
inline Vec3d rotateX(Vec3d p, double a) {
    double c = std::cos(a), s = std::sin(a);
    return {p.x, c * p.y - s * p.z, s * p.y + c * p.z};
}
inline Vec3d rotateZ(Vec3d p, double a) {
    double c = std::cos(a), s = std::sin(a);
    return {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
}

constexpr double kPi = 3.141592653589793;
