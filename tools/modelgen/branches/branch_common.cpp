/*
 * Shared steps for the branch models. bentBranch grows one branch as a random walk with a linear
 * taper, and crowds tests a candidate branch against the branches already in a field.
 * finishBranchModel places, validates and writes the mesh, then bakes, dilates and writes its bark
 * normal map.
 */
#include <algorithm>
#include <cstdio>

#include "bake.h"
#include "bark.h"
#include "mesh.h"
#include "models.h"

Branch bentBranch(Rng64& rng, Vec3d start, Vec3d dir, double len, double r0, double r1,
                  double wander, Vec3d pull, int segments) {
    Branch b;
    Vec3d p = start, d = normalizeByInverse(dir);
    // Makes segments + 1 points with the radius going linearly from r0 to r1; segments 4 gives t =
    // 0, 0.25, ..., 1.
    for (int i = 0; i <= segments; ++i) {
        double t = double(i) / segments;
        b.points.push_back(p);
        b.radii.push_back(r0 + (r1 - r0) * t);
        // Each step draws two numbers from rng, the side angle and then the wander scale, so every
        // later draw depends on this order.
        Vec3d side = rotateAbout(perpendicular(d), d, rng.range(0, 2 * kPi));
        d = normalizeByInverse(d + side * (wander * rng.range(0.3, 1.0)) + pull);
        p += d * (len / segments);
    }
    return b;
}

namespace {

double segmentDistance(Vec3d p, Vec3d a, Vec3d b, double* t) {
    return length(p - nearestOnSegment(p, a, b - a, t));
}

} // namespace

bool crowds(const BranchField& f, const Branch& b, double skip, double margin, int parent,
            double parentSkip) {
    double along = 0;
    for (size_t i = 0; i < b.points.size(); ++i) {
        if (i > 0) along += length(b.points[i] - b.points[i - 1]);
        // along is arc length over the polyline, so skip is measured along the branch, not in a
        // straight line.
        if (along < skip) continue;
        // Test sub-points too, so long segments do not slip past.
        for (int s = 0; s < 3; ++s) {
            // The root has no predecessor and is tested once; every other point also tests 1/3 and
            // 2/3 of the way back.
            if (i == 0 && s > 0) break;
            double w = s / 3.0;
            Vec3d p = i == 0 ? b.points[0] : lerp(b.points[i], b.points[i - 1], w);
            double rp = i == 0 ? b.radii[0] : b.radii[i] + (b.radii[i - 1] - b.radii[i]) * w;
            for (size_t oi = 0; oi < f.branches.size(); ++oi) {
                if (int(oi) == parent && along < parentSkip) continue;
                const Branch& o = f.branches[oi];
                for (size_t k = 0; k + 1 < o.points.size(); ++k) {
                    double t;
                    double d = segmentDistance(p, o.points[k], o.points[k + 1], &t);
                    double ro = o.radii[k] + (o.radii[k + 1] - o.radii[k]) * t;
                    // The tubes crowd when the centre distance is below both interpolated radii
                    // plus margin.
                    if (d < rp + ro + margin) return true;
                }
                // A one-point branch has no segments, so it is tested as a sphere.
                if (o.points.size() == 1 && length(p - o.points[0]) < rp + o.radii[0] + margin)
                    return true;
            }
        }
    }
    return false;
}

bool finishBranchModel(const char* name, const TriMesh& m, const std::vector<FaceUV>& uv,
                       const BranchField& f, const BarkStyle& bark, int mapSize,
                       const std::string& modelPath, const std::string& mapPath,
                       const Placement& place, double normalGain) {
    ModelData d = buildModelData(m, uv);
    // Scales about the pivot, then shifts: pivot 0, scale 2 and offset (0,1,0) map (1,0,0) to
    // (2,1,0).
    for (Vec3d& p : d.positions)
        p = place.pivot + (p - place.pivot) * place.scale + place.offset;
    std::printf("%s: %zu vertices, %zu faces, %zu seam pairs\n", name, d.positions.size(),
                d.faces.size(), d.seamPairs.size());
    if (!validateModelData(d, name)) return false;
    if (!writeModelFile(modelPath, d)) {
        std::fprintf(stderr, "%s: cannot write %s\n", name, modelPath.c_str());
        return false;
    }
    // An empty map path writes only the model.
    if (mapPath.empty()) return true;
    std::vector<Vec3d> normals = areaWeightedNormals(m);
    std::vector<Vec3d> tangents(m.verts.size());
    std::vector<double> strength(m.verts.size());
    for (size_t v = 0; v < m.verts.size(); ++v) {
        FieldSample s = fieldSample(f, m.verts[v]);
        tangents[v] = s.tangent;
        // Thin twigs are smoother than old wood.
        double b = s.branch >= 0 ? f.branches[s.branch].bark : 1.0;
        // Strength grows with radius up to 0.05: radius 0.01 gives 0.2, clamped to 0.35, times the
        // branch's bark factor.
        strength[v] = b * std::clamp(s.radius / 0.05, 0.35, 1.0);
    }
    NormalImage img = bakeNormals(m, uv, mapSize, mapSize, [&](int face, const double* w) {
        const Tri& t = m.faces[face];
        Vec3d p{}, n{}, tg{};
        double st = 0;
        for (int k = 0; k < 3; ++k) {
            p += m.verts[t[k]] * w[k];
            n += normals[t[k]] * w[k];
            tg += tangents[t[k]] * w[k];
            st += strength[t[k]] * w[k];
        }
        return barkNormal(bark, p, n, tg, st);
    });
    dilate(img);
    if (!writeNormalJpeg(mapPath, img, 95, normalGain)) {
        std::fprintf(stderr, "%s: cannot write %s\n", name, mapPath.c_str());
        return false;
    }
    return true;
}
