// Double-precision vector maths for the generators; the output is narrowed to float only
// when a model is written.
#pragma once

#include <cmath>

// Plain aggregate with no constructor: braces set x, y, z in order, and a default-initialised
// local has indeterminate members.
struct Vec3d {
    double x, y, z;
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
    a = a + b;
    return a;
}
inline Vec3d& operator-=(Vec3d& a, Vec3d b) {
    a = a - b;
    return a;
}
// Component-wise product, for scaling each axis by its own factor: mul({1,2,3},{2,0,1}) gives
// {2,0,3}.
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
// A zero-length vector returns zero instead of dividing by zero, so callers get no direction from
// it.
inline Vec3d normalize(Vec3d a) {
    double l = length(a);
    return l > 0 ? a / l : Vec3d{0, 0, 0};
}
// A t outside [0,1] extrapolates along the line rather than clamping.
inline Vec3d lerp(Vec3d a, Vec3d b, double t) {
    return a + (b - a) * t;
}

inline double clamp01(double x) {
    return x < 0 ? 0 : (x > 1 ? 1 : x);
}
inline double clampd(double x, double lo, double hi) {
    return x < lo ? lo : (x > hi ? hi : x);
}
inline double mix(double a, double b, double t) {
    return a + (b - a) * t;
}
// Clamps to [0,1], then applies 3t² − 2t³; e0 above e1 gives a falling step, and the two must
// differ. smoothstep(0,2,1) gives 0.5.
inline double smoothstep(double e0, double e1, double x) {
    double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Rotation about the y axis by angle a (radians), right-handed.
inline Vec3d rotateY(Vec3d p, double a) {
    // Example: (1,0,0) turned by π/2 becomes (0,0,−1); y passes through unchanged.
    double c = std::cos(a), s = std::sin(a);
    return {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
}
// Example: (0,1,0) turned by π/2 becomes (0,0,1); x passes through unchanged.
inline Vec3d rotateX(Vec3d p, double a) {
    double c = std::cos(a), s = std::sin(a);
    return {p.x, c * p.y - s * p.z, s * p.y + c * p.z};
}
// Example: (1,0,0) turned by π/2 becomes (0,1,0); z passes through unchanged.
inline Vec3d rotateZ(Vec3d p, double a) {
    double c = std::cos(a), s = std::sin(a);
    return {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
}

const double kPi = 3.141592653589793;
