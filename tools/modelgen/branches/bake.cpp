#include "bake.h"

#include <algorithm>
#include <cstdio>
#include <jpeglib.h>

NormalImage bakeNormals(const TriMesh& m, const std::vector<FaceUV>& tc, int width, int height,
                        const TexelShader& shade) {
    NormalImage img;
    img.width = width;
    img.height = height;
    img.texels.assign(size_t(width) * height, V3{});
    img.covered.assign(size_t(width) * height, 0);
    std::vector<float> dist(size_t(width) * height, 1e30f);
    // Texels inside a face win; margin texels go to the nearest face.
    for (size_t f = 0; f < m.faces.size(); ++f) {
        double x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = tc[f][k].u * width;
            y[k] = tc[f][k].v * height;
        }
        double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if (std::fabs(area) < 1e-12) continue;
        int x0 = std::max(0, int(std::floor(std::min({x[0], x[1], x[2]}) - 2.0)));
        int x1 = std::min(width - 1, int(std::ceil(std::max({x[0], x[1], x[2]}) + 2.0)));
        int y0 = std::max(0, int(std::floor(std::min({y[0], y[1], y[2]}) - 2.0)));
        int y1 = std::min(height - 1, int(std::ceil(std::max({y[0], y[1], y[2]}) + 2.0)));
        double elen[3];
        for (int k = 0; k < 3; ++k) {
            int a = (k + 1) % 3, b = (k + 2) % 3;
            elen[k] = std::hypot(x[b] - x[a], y[b] - y[a]);
        }
        for (int py = y0; py <= y1; ++py)
            for (int px = x0; px <= x1; ++px) {
                double cx = px + 0.5, cy = py + 0.5;
                double bary[3], outside = 0;
                for (int k = 0; k < 3; ++k) {
                    int a = (k + 1) % 3, b = (k + 2) % 3;
                    double e = (x[b] - x[a]) * (cy - y[a]) - (cx - x[a]) * (y[b] - y[a]);
                    bary[k] = e / area;
                    // Distance outside edge k, in texels.
                    double d = -e / (area > 0 ? 1 : -1) / elen[k];
                    outside = std::max(outside, d);
                }
                if (outside > 1.5) continue;
                size_t i = size_t(py) * width + px;
                if (float(outside) >= dist[i]) continue;
                dist[i] = float(outside);
                double s = 0;
                for (double& b : bary)
                    s += (b = std::max(0.0, b));
                for (double& b : bary)
                    b /= s;
                img.texels[i] = shade(int(f), bary);
                img.covered[i] = 1;
            }
    }
    return img;
}

void dilate(NormalImage& img) {
    int w = img.width, h = img.height;
    std::vector<char> done = img.covered;
    std::vector<int> frontier, next;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (done[size_t(y) * w + x]) continue;
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && done[size_t(ny) * w + nx])
                        edge = true;
                }
            if (edge) frontier.push_back(y * w + x);
        }
    std::vector<char> queued(size_t(w) * h, 0);
    for (int i : frontier)
        queued[i] = 1;
    while (!frontier.empty()) {
        std::vector<V3> value(frontier.size());
        for (size_t k = 0; k < frontier.size(); ++k) {
            int x = frontier[k] % w, y = frontier[k] / w;
            V3 sum{};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && done[size_t(ny) * w + nx])
                        sum += img.texels[size_t(ny) * w + nx];
                }
            value[k] = sum;
        }
        next.clear();
        for (size_t k = 0; k < frontier.size(); ++k) {
            int i = frontier[k];
            // Keep the length of the neighbours (it carries the crack shading).
            double len = 0;
            int x = i % w, y = i / w, cnt = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && done[size_t(ny) * w + nx]) {
                        len += length(img.texels[size_t(ny) * w + nx]);
                        ++cnt;
                    }
                }
            img.texels[i] = normalized(value[k]) * (cnt ? len / cnt : 1.0);
        }
        for (int i : frontier)
            done[i] = 1;
        for (int i : frontier) {
            int x = i % w, y = i / w;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    size_t j = size_t(ny) * w + nx;
                    if (!done[j] && !queued[j]) {
                        queued[j] = 1;
                        next.push_back(int(j));
                    }
                }
        }
        std::sort(next.begin(), next.end());
        frontier.swap(next);
    }
}

bool writeNormalJpeg(const std::string& path, const NormalImage& img, int quality) {
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, fp);
    cinfo.image_width = JDIMENSION(img.width);
    cinfo.image_height = JDIMENSION(img.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // No chroma subsampling: in a normal map every channel is a direction component.
    for (int c = 0; c < cinfo.num_components; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(img.width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const V3* src = &img.texels[size_t(cinfo.next_scanline) * img.width];
        for (int x = 0; x < img.width; ++x) {
            double c[3] = {src[x].x, src[x].y, src[x].z};
            for (int k = 0; k < 3; ++k)
                row[size_t(x) * 3 + k] =
                    (unsigned char)std::clamp(int(std::lround(127.5 + 127.5 * c[k])), 0, 255);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(fp) == 0;
}
