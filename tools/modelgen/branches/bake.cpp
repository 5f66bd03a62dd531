/*
 * Bakes object-space normals for a TriMesh into a NormalImage. bakeNormals gathers per-face
 * texture coordinates, lets assignTexels pick an owning face and barycentric weights for each
 * texel, and calls the shader on each owned texel. dilate then fills uncovered texels from covered
 * neighbours ring by ring. writeNormalJpeg turns the vectors into bytes and saves them as a JPEG.
 */
#include "bake.h"

#include <algorithm>
#include <cmath>

#include "lib/bake.h"
#include "lib/image_io.h"

NormalImage bakeNormals(const TriMesh& m, const std::vector<FaceUV>& tc, int width, int height,
                        const TexelShader& shade) {
    NormalImage img;
    img.width = width;
    img.height = height;
    std::vector<FaceTexCoords> uv(m.faces.size());
    for (size_t f = 0; f < uv.size(); ++f)
        for (int k = 0; k < 3; ++k)
            uv[f][k] = {tc[f][k].u, tc[f][k].v};
    // The 1.5-texel margin lets a face also claim texels just past its edges, so those get shaded
    // values and not only dilated ones.
    std::vector<TexelOwner> owners = assignTexels(uv, width, height, 1.5);
    img.texels.assign(owners.size(), Vec3d{});
    img.covered.assign(owners.size(), 0);
    for (size_t i = 0; i < owners.size(); ++i) {
        if (owners[i].face < 0) continue;
        img.texels[i] = shade(owners[i].face, owners[i].bary);
        img.covered[i] = 1;
    }
    return img;
}

void dilate(NormalImage& img) {
    int w = img.width, h = img.height;
    dilateRings(w, h, img.covered, [&](const std::vector<int>& ring) {
        for (int i : ring) {
            Vec3d sum{};
            double len = 0;
            int count = 0;
            forCoveredNeighbours(i, w, h, img.covered, [&](size_t j) {
                sum += img.texels[j];
                len += length(img.texels[j]);
                ++count;
            });
            // Direction comes from the summed neighbours and length from their mean length, so
            // shortened crack normals stay short; with no neighbours the length is 1, and a zero
            // sum still gives zero.
            img.texels[i] = normalizeByInverse(sum) * (count ? len / count : 1.0);
        }
    });
}

bool writeNormalJpeg(const std::string& path, const NormalImage& img, int quality, double gain) {
    std::vector<unsigned char> rgb(img.texels.size() * 3);
    for (size_t i = 0; i < img.texels.size(); ++i) {
        double c[3] = {std::clamp(gain * img.texels[i].x, -1.0, 1.0),
                       std::clamp(gain * img.texels[i].y, -1.0, 1.0),
                       std::clamp(gain * img.texels[i].z, -1.0, 1.0)};
        for (int k = 0; k < 3; ++k)
            rgb[i * 3 + k] =
                (unsigned char)std::clamp(int(std::lround(127.5 + 127.5 * c[k])), 0, 255);
    }
    JpegOptions options;
    options.quality = quality;
    options.fullChroma = true; // in a normal map every channel is a direction component
    options.optimizeCoding = false;
    return writeJpeg(path, rgb, img.width, img.height, options);
}
