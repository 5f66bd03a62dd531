// Double-precision vector maths for the generators; output is converted to float at the end.
#pragma once

#include <array>
#include <cmath>
#include <vector>

struct V3 {
    double x = 0, y = 0, z = 0;
};

inline V3 v3(double x, double y, double z) {
    return V3{x, y, z};
}
inline V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline V3 operator-(V3 a) {
    return {-a.x, -a.y, -a.z};
}
inline V3 operator*(V3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline V3 operator*(double s, V3 a) {
    return {a.x * s, a.y * s, a.z * s};
}
inline V3& operator+=(V3& a, V3 b) {
    return a = a + b;
}
inline V3& operator-=(V3& a, V3 b) {
    return a = a - b;
}
inline double dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(V3 a) {
    return std::sqrt(dot(a, a));
}
inline V3 normalized(V3 a) {
    double l = length(a);
    // A zero-length vector comes back as (0, 0, 0) instead of being divided by zero, so a
    // degenerate edge or normal stays zero.
    return l > 0 ? a * (1.0 / l) : V3{0, 0, 0};
}
inline V3 lerp(V3 a, V3 b, double t) {
    return a + (b - a) * t;
}

// Any unit vector perpendicular to n.
inline V3 perpendicular(V3 n) {
    // The helper axis is x unless n lies mostly along x, so the cross product never comes near
    // zero for a unit n. For example, n = (1, 0, 0) picks (0, 1, 0), and the cross product is (0,
    // 0, 1).
    V3 a = std::fabs(n.x) < 0.6 ? v3(1, 0, 0) : v3(0, 1, 0);
    return normalized(cross(n, a));
}

// Rotation of v about the unit axis k by angle a (Rodrigues).
inline V3 rotateAbout(V3 v, V3 k, double a) {
    double c = std::cos(a), s = std::sin(a);
    // k must be unit length. For example, v = (1, 0, 0), k = (0, 0, 1) and a = pi/2 give cross(k,
    // v) = (0, 1, 0), and the other two terms vanish.
    return v * c + cross(k, v) * s + k * (dot(k, v) * (1 - c));
}

using Tri = std::array<int, 3>;

// Each face holds three indices into verts.
struct TriMesh {
    std::vector<V3> verts;
    std::vector<Tri> faces;
};

inline V3 faceNormalRaw(const TriMesh& m, const Tri& f) {
    // The length is twice the triangle's area, and the direction follows the winding by the
    // right-hand rule.
    return cross(m.verts[f[1]] - m.verts[f[0]], m.verts[f[2]] - m.verts[f[0]]);
}

constexpr double kPi = 3.141592653589793;
