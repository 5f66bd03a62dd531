// Bakes per-texel object-space normals onto a texture layout and writes them as JPEG.
#pragma once

#include <functional>
#include <string>

#include "model_file.h"

struct NormalImage {
    int width = 0, height = 0;
    std::vector<V3> texels; // row 0 is the top row, at v = 0
    std::vector<char> covered;
};

// For every texel a face covers (plus a 1.5-texel margin) calls shade with the surface
// point, its barycentric weights and the face; then fills the rest by dilation.
using TexelShader = std::function<V3(int face, const double bary[3])>;
NormalImage bakeNormals(const TriMesh& m, const std::vector<FaceUV>& texCoords, int width,
                        int height, const TexelShader& shade);
void dilate(NormalImage& img);
bool writeNormalJpeg(const std::string& path, const NormalImage& img, int quality);
