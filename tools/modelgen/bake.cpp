/*
 * Bakes per-texel colours for a Model. makeImage allocates an image that is all zero and
 * uncovered. bakeModel asks assignTexels which face owns each texel centre, then calls the shader
 * with the position interpolated there. dilate spreads the set texels outward into uncovered ones,
 * and imageBytes turns the float channels into 8-bit values. The covered array is the state these
 * steps share: bakeModel sets it and dilate hands it to dilateRings.
 */
#include "bake.h"

#include <algorithm>
#include <thread>

#include "lib/bake.h"

Image makeImage(int width, int height) {
    Image im;
    im.width = width;
    im.height = height;
    im.rgb.assign(static_cast<size_t>(width) * height * 3, 0.0f);
    im.covered.assign(static_cast<size_t>(width) * height, 0);
    return im;
}

void bakeModel(const Model& m, Image& im, const TexelShader& shader) {
    const int W = im.width, H = im.height;
    // One entry per triangle: faces holds three vertex indices per face, and texCoords holds two
    // numbers per vertex.
    std::vector<FaceTexCoords> uv(m.faces.size() / 3);
    for (size_t f = 0; f < uv.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            int v = m.faces[3 * f + k];
            uv[f][k] = {m.texCoords[2 * v], m.texCoords[2 * v + 1]};
        }
    // With margin 0 only texels whose centre falls inside a face get an owner; the rest have face
    // < 0 and stay uncovered for dilate.
    std::vector<TexelOwner> owner = assignTexels(uv, W, H, 0);
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    // Rows are interleaved across threads (thread t takes rows t, t + threads, ...), so each texel
    // is written by exactly one thread without locking; the shader must therefore be callable from
    // several threads at once.
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t]() {
            for (int py = static_cast<int>(t); py < H; py += static_cast<int>(threads))
                for (int px = 0; px < W; ++px) {
                    size_t i = static_cast<size_t>(py) * W + px;
                    const TexelOwner& o = owner[i];
                    if (o.face < 0) continue;
                    const int* tri = &m.faces[3 * o.face];
                    // Single-precision weights: the maps were first baked that way.
                    float b0 = float(o.bary[0]), b1 = float(o.bary[1]), b2 = float(o.bary[2]);
                    Vec3d p = m.positions[tri[0]] * b0 + m.positions[tri[1]] * b1 +
                              m.positions[tri[2]] * b2;
                    Vec3d c = shader(TexelSite{o.face, p});
                    im.rgb[3 * i] = static_cast<float>(c.x);
                    im.rgb[3 * i + 1] = static_cast<float>(c.y);
                    im.rgb[3 * i + 2] = static_cast<float>(c.z);
                    im.covered[i] = 1;
                }
        });
    for (auto& th : pool)
        th.join();
}

void dilate(Image& im) {
    // Each new texel is the mean of its already-set neighbours.
    dilateRings(im.width, im.height, im.covered, [&](const std::vector<int>& ring) {
        for (int i : ring) {
            float sum[3] = {0, 0, 0};
            int n = 0;
            forCoveredNeighbours(i, im.width, im.height, im.covered, [&](size_t j) {
                for (int c = 0; c < 3; ++c)
                    sum[c] += im.rgb[3 * j + c];
                ++n;
            });
            for (int c = 0; c < 3; ++c)
                im.rgb[3 * size_t(i) + c] = sum[c] / n;
        }
    });
}

Vec3d encodeNormal(Vec3d n, double gain) {
    n = normalize(n) * gain;
    // Maps [-1, 1] to [0, 1] after the gain: a component of 0.6 with gain 2 becomes 1.2, is
    // clamped to 1, and is encoded as 1.0.
    auto code = [](double c) { return 0.5 * std::clamp(c, -1.0, 1.0) + 0.5; };
    return Vec3d{code(n.x), code(n.y), code(n.z)};
}

std::vector<unsigned char> imageBytes(const Image& im) {
    std::vector<unsigned char> out(im.rgb.size());
    for (size_t i = 0; i < im.rgb.size(); ++i) {
        // Adding 0.5 and then truncating rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
        float v = im.rgb[i] * 255.0f + 0.5f;
        out[i] = static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    return out;
}
