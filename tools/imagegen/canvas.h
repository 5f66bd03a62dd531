// Float pictures and masks, and the few pixel operations the generators share.
#pragma once

#include <cmath>
#include <vector>

#include "lib/scalar.h"

struct Rgb {
    float r, g, b;
};

inline Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Rgb operator-(Rgb a, Rgb b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}
inline Rgb operator*(Rgb a, float k) {
    return {a.r * k, a.g * k, a.b * k};
}
inline Rgb operator*(Rgb a, Rgb b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}

// Colour picture, three floats per pixel, nominal range 0..1, rows top first.
struct Image {
    int w = 0, h = 0;
    std::vector<float> rgb;
};

// One float per pixel: coverage, height or any other scalar field.
struct Gray {
    int w = 0, h = 0;
    std::vector<float> v;
};

Image makeImage(int w, int h, Rgb fill);
Gray makeGray(int w, int h, float fill);

inline Rgb getPixel(const Image& im, int x, int y) {
    const float* p = &im.rgb[(size_t(y) * im.w + x) * 3];
    return {p[0], p[1], p[2]};
}
inline void setPixel(Image& im, int x, int y, Rgb c) {
    float* p = &im.rgb[(size_t(y) * im.w + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}
inline float& at(Gray& g, int x, int y) {
    return g.v[size_t(y) * g.w + x];
}
inline float at(const Gray& g, int x, int y) {
    return g.v[size_t(y) * g.w + x];
}

inline Rgb mix(Rgb a, Rgb b, float t) {
    return a + (b - a) * t;
}
inline int wrapIndex(int i, int n) {
    return ((i % n) + n) % n;
}

// Bilinear sample at pixel coordinates (pixel centres at integer + 0.5).
float sampleGray(const Gray& g, float x, float y, bool wrap);
Rgb sampleImage(const Image& im, float x, float y, bool wrap);

// Separable Gaussian blur; wrap treats the picture as a torus, otherwise edges clamp.
void blurGray(Gray& g, float sigma, bool wrap);
void blurImage(Image& im, float sigma, bool wrap);

// Area-weighted resampling to a new size (used to design at square pixels and store
// at the texture's size, and to shrink supersampled renders).
Gray resizeGray(const Gray& g, int w, int h);
Image resizeImage(const Image& im, int w, int h);

// dst += colour * mask, mask and dst of the same size.
void addTinted(Image& dst, const Gray& mask, Rgb colour);

// 8-bit RGB rows of a picture, rounded, with an optional triangular dither of one step
// that hides banding in soft gradients.
std::vector<unsigned char> quantize(const Image& im, bool dither);

// Runs body(y) for every row 0..h-1 on two threads. Rows must not depend on each other,
// so the result is the same as a plain loop.
void forEachRow(int h, void (*body)(int y, void* context), void* context);

template <typename F> void parallelRows(int h, F&& f) {
    forEachRow(
        h, [](int y, void* c) { (*static_cast<F*>(c))(y); }, &f);
}
