#include "common.h"

#include <cstdio>

bool finishAndWrite(const Model& m, const ModelTarget& t, const std::string& path) {
    ModelCounts c = modelCounts(m);
    bool ok = checkModel(m, t.closed, t.name);
    if (c.vertices != t.vertices || c.faces != t.faces || c.seamPairs != t.seamPairs) {
        std::fprintf(stderr, "%s: counts %d %d %d, want %d %d %d\n", t.name, c.vertices, c.faces,
                     c.seamPairs, t.vertices, t.faces, t.seamPairs);
        ok = false;
    }
    if (!ok) return false;
    if (!writeModel(m, path)) {
        std::fprintf(stderr, "%s: cannot write %s\n", t.name, path.c_str());
        return false;
    }
    return true;
}

Vec3d detailedNormal(const Field& base, const Field& relief, Vec3d p) {
    double d = base(p);
    Vec3d g = fieldGradient(base, p, 2e-4);
    double gg = dot(g, g);
    if (gg > 1e-12) p = p - g * (d / gg);
    Vec3d n = normalize(fieldGradient(base, p, 2e-4));
    const double h = 1.5e-4;
    Vec3d r = Vec3d{relief(p + Vec3d{h, 0, 0}) - relief(p - Vec3d{h, 0, 0}),
                    relief(p + Vec3d{0, h, 0}) - relief(p - Vec3d{0, h, 0}),
                    relief(p + Vec3d{0, 0, h}) - relief(p - Vec3d{0, 0, h})} /
              (2 * h);
    // Only the slope along the surface tilts the normal.
    r = r - n * dot(r, n);
    return normalize(n - r);
}

bool saveMap(Image& image, const std::string& jpegPath, const std::string& pngPath, int quality) {
    dilate(image);
    if (!writeJpeg(image, jpegPath, quality)) {
        std::fprintf(stderr, "cannot write %s\n", jpegPath.c_str());
        return false;
    }
    if (!pngPath.empty()) writePng(image, pngPath);
    return true;
}
