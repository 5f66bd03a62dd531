#include "bake.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include <jpeglib.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

Image makeImage(int width, int height) {
    Image im;
    im.width = width;
    im.height = height;
    im.rgb.assign(static_cast<size_t>(width) * height * 3, 0.0f);
    im.covered.assign(static_cast<size_t>(width) * height, 0);
    return im;
}

namespace {

struct Owner {
    int face;
    float b0, b1, b2;
};

} // namespace

void bakeModel(const Model& m, Image& im, const TexelShader& shader) {
    const int W = im.width, H = im.height;
    std::vector<Owner> owner(static_cast<size_t>(W) * H, Owner{-1, 0, 0, 0});
    int nf = static_cast<int>(m.faces.size() / 3);
    for (int f = 0; f < nf; ++f) {
        const int* t = &m.faces[3 * f];
        double x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = m.texCoords[2 * t[k]] * W - 0.5;
            y[k] = m.texCoords[2 * t[k] + 1] * H - 0.5;
        }
        double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if (std::fabs(area) < 1e-12) continue;
        int x0 = std::max(0, static_cast<int>(std::floor(std::min({x[0], x[1], x[2]}))));
        int x1 = std::min(W - 1, static_cast<int>(std::ceil(std::max({x[0], x[1], x[2]}))));
        int y0 = std::max(0, static_cast<int>(std::floor(std::min({y[0], y[1], y[2]}))));
        int y1 = std::min(H - 1, static_cast<int>(std::ceil(std::max({y[0], y[1], y[2]}))));
        // A small tolerance closes the cracks between neighbouring triangles.
        const double eps = -1e-6;
        for (int py = y0; py <= y1; ++py)
            for (int px = x0; px <= x1; ++px) {
                double w0 = ((x[1] - px) * (y[2] - py) - (x[2] - px) * (y[1] - py)) / area;
                double w1 = ((x[2] - px) * (y[0] - py) - (x[0] - px) * (y[2] - py)) / area;
                double w2 = 1 - w0 - w1;
                if (w0 < eps || w1 < eps || w2 < eps) continue;
                owner[static_cast<size_t>(py) * W + px] = Owner{
                    f, static_cast<float>(w0), static_cast<float>(w1), static_cast<float>(w2)};
            }
    }
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t]() {
            for (int py = static_cast<int>(t); py < H; py += static_cast<int>(threads))
                for (int px = 0; px < W; ++px) {
                    size_t i = static_cast<size_t>(py) * W + px;
                    const Owner& o = owner[i];
                    if (o.face < 0) continue;
                    const int* tri = &m.faces[3 * o.face];
                    Vec3d p = m.positions[tri[0]] * o.b0 + m.positions[tri[1]] * o.b1 +
                              m.positions[tri[2]] * o.b2;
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
    const int W = im.width, H = im.height;
    std::vector<unsigned char>& cov = im.covered;
    std::vector<int> ring;
    std::vector<unsigned char> queued(cov.size(), 0);
    auto pushNeighbours = [&](int x, int y, std::vector<int>& out) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int xx = x + dx, yy = y + dy;
                if (xx < 0 || yy < 0 || xx >= W || yy >= H) continue;
                int j = yy * W + xx;
                if (cov[j] || queued[j]) continue;
                queued[j] = 1;
                out.push_back(j);
            }
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (cov[static_cast<size_t>(y) * W + x]) pushNeighbours(x, y, ring);
    // One ring of texels per pass, each the mean of its already-set neighbours.
    while (!ring.empty()) {
        std::sort(ring.begin(), ring.end());
        std::vector<float> colours(ring.size() * 3);
        for (size_t k = 0; k < ring.size(); ++k) {
            int x = ring[k] % W, y = ring[k] / W;
            float sum[3] = {0, 0, 0};
            int n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= W || yy >= H) continue;
                    size_t j = static_cast<size_t>(yy) * W + xx;
                    if (!cov[j]) continue;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += im.rgb[3 * j + c];
                    ++n;
                }
            for (int c = 0; c < 3; ++c)
                colours[3 * k + c] = sum[c] / n;
        }
        for (size_t k = 0; k < ring.size(); ++k) {
            for (int c = 0; c < 3; ++c)
                im.rgb[3 * static_cast<size_t>(ring[k]) + c] = colours[3 * k + c];
            cov[ring[k]] = 1;
        }
        std::vector<int> next;
        for (int j : ring)
            pushNeighbours(j % W, j / W, next);
        ring.swap(next);
    }
}

Vec3d encodeNormal(Vec3d n) {
    n = normalize(n);
    return Vec3d{0.5 * n.x + 0.5, 0.5 * n.y + 0.5, 0.5 * n.z + 0.5};
}

static std::vector<unsigned char> toBytes(const Image& im) {
    std::vector<unsigned char> out(im.rgb.size());
    for (size_t i = 0; i < im.rgb.size(); ++i) {
        float v = im.rgb[i] * 255.0f + 0.5f;
        out[i] = static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    return out;
}

bool writeJpeg(const Image& im, const std::string& path, int quality) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::vector<unsigned char> bytes = toBytes(im);
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = im.width;
    c.image_height = im.height;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    // Full-resolution chroma: normal maps carry direction in every channel.
    for (int i = 0; i < c.num_components; ++i) {
        c.comp_info[i].h_samp_factor = 1;
        c.comp_info[i].v_samp_factor = 1;
    }
    c.optimize_coding = TRUE;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = &bytes[static_cast<size_t>(c.next_scanline) * im.width * 3];
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(f) == 0;
}

bool writePng(const Image& im, const std::string& path) {
    std::vector<unsigned char> bytes = toBytes(im);
    return stbi_write_png(path.c_str(), im.width, im.height, 3, bytes.data(), im.width * 3) != 0;
}
