/*
 * Final steps the model generators share. It checks a finished model's layout and exact counts
 * before writing it, tilts normals by a relief field, writes dilated maps, estimates occlusion
 * from a distance field, and relaxes lattice points along mesh edges.
 */
#include "common.h"

#include <algorithm>
#include <cstdio>

#include "lib/image_io.h"

bool finishAndWrite(const Model& m, const ModelTarget& t, const std::string& path) {
    ModelCounts c = modelCounts(m);
    bool ok = checkModel(m, t.closed, t.name);
    // Both the checkModel result and this count check are reported before giving up, so one run
    // shows every problem.
    if (c.vertices != t.vertices || c.faces != t.faces || c.seamPairs != t.seamPairs) {
        std::fprintf(stderr, "%s: counts %d %d %d, want %d %d %d\n", t.name, c.vertices, c.faces,
                     c.seamPairs, t.vertices, t.faces, t.seamPairs);
        ok = false;
    }
    // Nothing is written unless all checks pass.
    if (!ok) return false;
    if (!writeModel(m, path)) {
        std::fprintf(stderr, "%s: cannot write %s\n", t.name, path.c_str());
        return false;
    }
    return true;
}

Vec3d detailedNormal(const Field& base, const Field& relief, Vec3d p) {
    Vec3d g;
    p = nearSurface(base, p, &g);
    Vec3d n = normalize(g);
    Vec3d r = fieldGradient4(relief, p, 1.5e-4);
    // Only the slope along the surface tilts the normal.
    r = r - n * dot(r, n);
    // Subtracting the tangential part of the relief gradient tilts the normal away from where the
    // relief rises.
    return normalize(n - r);
}

bool saveMap(Image& image, const std::string& jpegPath, const std::string& pngPath, int quality) {
    dilate(image);
    std::vector<unsigned char> bytes = imageBytes(image);
    JpegOptions options;
    options.quality = quality;
    options.fullChroma = true; // normal maps carry direction in every channel
    if (!writeJpeg(jpegPath, bytes, image.width, image.height, options)) {
        std::fprintf(stderr, "cannot write %s\n", jpegPath.c_str());
        return false;
    }
    if (!pngPath.empty()) writePng(pngPath, bytes.data(), image.width, image.height, 3);
    return true;
}

double fieldOcclusion(const Field& f, Vec3d p, Vec3d n, double reach) {
    double occ = 0, weight = 1, total = 0;
    for (int i = 1; i <= 5; ++i) {
        double h = reach * i / 5;
        // Probes run at reach/5 up to reach, with weights 1, 0.75, 0.5625 and so on. In the open f
        // equals h, so nothing is added and the result is 1. If f is 0 at every probe, occ/total
        // is 1, and 1 - 1.6 is clamped to 0.
        occ += weight * std::max(0.0, h - f(p + n * h)) / h;
        total += weight;
        weight *= 0.75;
    }
    return clamp01(1 - 1.6 * occ / total);
}

void relaxLattice(ModelBuilder& b, const Field& f, int iterations, double strength) {
    std::vector<int> tri(b.faces.size());
    for (size_t i = 0; i < b.faces.size(); ++i)
        tri[i] = b.vertexPoint[b.faces[i]];
    auto nb = pointNeighbours(static_cast<int>(b.points.size()), tri);
    relaxOnSurface(f, b.points, nb, iterations, strength);
}
