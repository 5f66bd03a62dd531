/*
 * Decides which face each texel of a texture layout shows, and finds the rings of uncovered texels
 * that dilation fills. assignTexels walks each face's grown bounding box in texel units. It uses
 * one edge function per edge both as a barycentric weight and as a distance outside that edge.
 * nextRing expands the previous ring, guided by a queued array that the caller keeps across calls.
 */
#include "lib/bake.h"

#include <algorithm>
#include <cmath>

std::vector<TexelOwner> assignTexels(const std::vector<FaceTexCoords>& faces, int width, int height,
                                     double margin) {
    std::vector<TexelOwner> owners(size_t(width) * height);
    // Holds the nearest distance found so far for each texel, and is used only with a margin.
    // Starting it huge lets the first face in reach take any texel.
    std::vector<float> dist(margin > 0 ? owners.size() : 0, 1e30f);
    // Outside a face by less than this (in weight) still counts as inside.
    const double tolerance = 1e-6;
    // Texel centres within the face's box grown by this much are tried. It also bounds the
    // margin beyond sharp corners, where the edge distances alone would reach far out.
    const double reach = margin + 0.5;
    for (size_t f = 0; f < faces.size(); ++f) {
        double x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = faces[f][k][0] * width;
            y[k] = faces[f][k][1] * height;
        }
        // This is twice the signed area in texels, and its sign is the winding. Degenerate faces
        // are skipped so that the division by area below is defined.
        double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if (std::fabs(area) < 1e-12) continue;
        int x0 = std::max(0, int(std::floor(std::min({x[0], x[1], x[2]}) - reach)));
        int x1 = std::min(width - 1, int(std::ceil(std::max({x[0], x[1], x[2]}) + reach)));
        int y0 = std::max(0, int(std::floor(std::min({y[0], y[1], y[2]}) - reach)));
        int y1 = std::min(height - 1, int(std::ceil(std::max({y[0], y[1], y[2]}) + reach)));
        double edgeLength[3];
        for (int k = 0; k < 3; ++k) {
            int a = (k + 1) % 3, b = (k + 2) % 3;
            edgeLength[k] = std::hypot(x[b] - x[a], y[b] - y[a]);
        }
        for (int py = y0; py <= y1; ++py)
            for (int px = x0; px <= x1; ++px) {
                double cx = px + 0.5, cy = py + 0.5;
                double bary[3], outside = 0;
                for (int k = 0; k < 3; ++k) {
                    int a = (k + 1) % 3, b = (k + 2) % 3;
                    // Edge function of the edge opposite corner k: it equals area at corner k and
                    // 0 on the edge, so e / area is that corner's weight.
                    double e = (x[b] - x[a]) * (cy - y[a]) - (cx - x[a]) * (y[b] - y[a]);
                    bary[k] = e / area;
                    // Distance outside edge k, in texels.
                    outside = std::max(outside, -e / (area > 0 ? 1 : -1) / edgeLength[k]);
                }
                size_t i = size_t(py) * width + px;
                TexelOwner& o = owners[i];
                if (margin <= 0) {
                    if (bary[0] < -tolerance || bary[1] < -tolerance || bary[2] < -tolerance)
                        continue;
                    o.face = int(f);
                    std::copy(bary, bary + 3, o.bary);
                    continue;
                }
                // Texels inside a face have outside 0, so they go to the first face that contains
                // them. The >= keeps the earlier face on ties.
                if (outside > margin || float(outside) >= dist[i]) continue;
                dist[i] = float(outside);
                double s = 0;
                // Clamping the negative weights and dividing by their new sum projects the point
                // onto the face, e.g. (1.2, -0.2, 0) becomes (1, 0, 0). The weights summed to 1
                // before clamping, so s is at least 1 and never zero.
                for (double& b : bary)
                    s += (b = std::max(0.0, b));
                o.face = int(f);
                for (int k = 0; k < 3; ++k)
                    o.bary[k] = bary[k] / s;
            }
    }
    return owners;
}

std::vector<int> nextRing(const std::vector<int>& texels, int width, int height,
                          const std::vector<unsigned char>& covered,
                          std::vector<unsigned char>& queued) {
    std::vector<int> ring;
    for (int i : texels) {
        int x = i % width, y = i / width;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                size_t j = size_t(ny) * width + nx;
                // queued persists between calls, so a texel reached from several ring texels, or
                // again in a later call, is added only once.
                if (covered[j] || queued[j]) continue;
                queued[j] = 1;
                ring.push_back(int(j));
            }
    }
    std::sort(ring.begin(), ring.end());
    return ring;
}
