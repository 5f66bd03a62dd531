// Baking surface maps in a model's texture layout: every texel inside a chart is shaded
// from the surface point it shows; texels outside charts are filled by dilation.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model.h"

struct Image {
    int width = 0, height = 0;
    std::vector<float> rgb; // 3 per texel, rows top first
    std::vector<unsigned char> covered;
};

Image makeImage(int width, int height);

// Where a texel lies on the model: the triangle and the interpolated position.
struct TexelSite {
    int face;
    Vec3d position;
};
using TexelShader = std::function<Vec3d(const TexelSite&)>;

// Shades every texel whose centre lies in a face (lib/bake.h, margin 0) on all cores.
void bakeModel(const Model& model, Image& image, const TexelShader& shader);

// Grows the charts outwards until every texel is set, so mip levels do not mix in black.
void dilate(Image& image);

// A unit normal as a colour. gain > 1 lengthens it (each component clamped to [-1, 1]):
// the DOT3 stage clamps N.L at 1, so the lit side reaches full light at a wider angle
// from the light and a head reads brighter without moving its terminator.
Vec3d encodeNormal(Vec3d n, double gain = 1.0);

// 8-bit RGB of the image, rounded and clamped.
std::vector<unsigned char> imageBytes(const Image& image);
