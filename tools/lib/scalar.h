// Scalar helpers shared by the generators: the model generators call them in double
// precision, the picture generator in single precision throughout (the f forms), and
// the results of each depend on staying in its precision.
#pragma once

template <typename T> inline T clamp01(T x) {
    return x < T(0) ? T(0) : (x > T(1) ? T(1) : x);
}
inline double clampd(double x, double lo, double hi) {
    return x < lo ? lo : (x > hi ? hi : x);
}
template <typename T> inline T mix(T a, T b, T t) {
    return a + (b - a) * t;
}
template <typename T> inline T smoothstep(T e0, T e1, T x) {
    T t = clamp01((x - e0) / (e1 - e0));
    return t * t * (T(3) - T(2) * t);
}

inline float clamp01f(float x) {
    return clamp01<float>(x);
}
inline float mixf(float a, float b, float t) {
    return mix<float>(a, b, t);
}
inline float smoothstepf(float e0, float e1, float x) {
    return smoothstep<float>(e0, e1, x);
}
