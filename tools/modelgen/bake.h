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

// Rasterises every face at its texture coordinates (texel row r is v = (r + 0.5) / height)
// and shades the covered texels on all cores. Deterministic: each texel is owned by the
// last face that covers it, in face order.
void bakeModel(const Model& model, Image& image, const TexelShader& shader);

// Grows the charts outwards until every texel is set, so mip levels do not mix in black.
void dilate(Image& image);

Vec3d encodeNormal(Vec3d n);

bool writeJpeg(const Image& image, const std::string& path, int quality);
bool writePng(const Image& image, const std::string& path);
