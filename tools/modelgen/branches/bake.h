// Bakes per-texel object-space normals onto a texture layout and writes them as JPEG.
#pragma once

#include <functional>
#include <string>

#include "model_layout.h"

struct NormalImage {
    int width = 0, height = 0;
    std::vector<Vec3d> texels; // row 0 is the top row, at v = 0
    std::vector<unsigned char> covered;
};

// For every texel a face covers (plus a 1.5-texel margin, lib/bake.h) calls shade with the
// face and the texel's barycentric weights on it.
using TexelShader = std::function<Vec3d(int face, const double bary[3])>;
NormalImage bakeNormals(const TriMesh& m, const std::vector<FaceUV>& texCoords, int width,
                        int height, const TexelShader& shade);
// Fills the uncovered texels ring by ring, keeping the neighbours' mean length (it
// carries the crack shading).
void dilate(NormalImage& img);
// gain > 1 lengthens the normals (each component clamped to [-1, 1]), so the DOT3 stage,
// which clamps N.L at 1, reaches full light at a wider angle from the light.
bool writeNormalJpeg(const std::string& path, const NormalImage& img, int quality,
                     double gain = 1.0);
