// meshModel6: a small branching tree, base at the origin, growing along +y, about 2 tall.
// Branches are grown as chains (a leader that carries on through its forks, with side
// branches leaving it), so each chain is one tube in the field and one texture chart.
#include <cstdio>

#include "bark.h"
#include "charts.h"
#include "models.h"
#include "surface.h"

namespace {

constexpr int kFaces = 13888;
constexpr int kVertices = 7882;

struct TreeGrower {
    BranchField field;
    Rng64 rng{11};

    // A chain from start along dir. Side branches leave at the given fractions of its
    // length, each turned by the golden angle from the one before.
    void chain(Vec3d start, Vec3d dir, double len, double r0, double rEnd, int depth,
               double azimuth, int parent) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            int segments = std::max(4, int(len / 0.045));
            Vec3d pull = v3(0, depth == 0 ? 0.015 : 0.05, 0);
            double wander = depth == 0 ? 0.045 : 0.1;
            Branch b = bentBranch(rng, start, dir, len, r0, rEnd, wander, pull, segments);
            if (depth == 0) {
                // Root flare: wider at the ground, easing into the trunk.
                for (size_t i = 0; i < b.points.size(); ++i)
                    b.radii[i] *= 1.0 + 0.35 * std::exp(-b.points[i].y / 0.12);
            }
            if (depth > 0 && crowds(field, b, 3 * r0, 0.03, parent, 0.45 * len)) continue;
            int self = int(field.branches.size());
            field.branches.push_back(b);
            std::vector<double> at;
            if (depth == 0) at = {0.32, 0.47, 0.62, 0.77};
            if (depth == 1) at = {0.35, 0.7};
            if (depth == 2 && len > 0.32) at = {0.6};
            for (size_t i = 0; i < at.size(); ++i) {
                size_t k = size_t(at[i] * segments + 0.5);
                Vec3d p = b.points[k];
                Vec3d t = normalizeByInverse(b.points[k + 1] - b.points[k - 1]);
                azimuth += 2.39996;
                Vec3d side = rotateAbout(perpendicular(t), t, azimuth);
                double spread = depth == 0 ? rng.range(0.85, 1.05) : rng.range(0.6, 0.85);
                Vec3d cd = normalizeByInverse(t * std::cos(spread) + side * std::sin(spread));
                double rest = 1.0 - at[i];
                double cl = depth == 0 ? len * (0.25 + 0.45 * rest) : len * 0.55 * (0.5 + rest);
                double cr = b.radii[k] * (depth == 0 ? 0.62 : 0.7);
                chain(p, cd, cl, cr, std::max(0.014, cr * 0.3), depth + 1, azimuth * 1.7, self);
            }
            return;
        }
    }
};

} // namespace

bool makeTree(const std::string& modelPath, const std::string& mapPath) {
    TreeGrower g;
    g.field.blend = 0.012;
    g.chain(v3(0, 0.02, 0), v3(0.03, 1, 0.02), 1.9, 0.085, 0.012, 0, 0.4, -1);
    std::printf("tree: %zu branches\n", g.field.branches.size());
    g.field.gridCell = 0.08;
    prepareField(g.field);
    SurfaceTarget want{"tree", kFaces, 0.009, 6};
    TriMesh m = branchSurface(g.field, want);
    if (m.faces.empty()) return false;

    // One chart per chain, unrolled about its axis (its tip and foot included).
    TubeFrames tf = makeTubeFrames(g.field);
    ChartLayout layout;
    for (size_t b = 0; b < g.field.branches.size(); ++b) {
        ChartParam c;
        c.kind = ChartParam::Tube;
        c.branch = int(b);
        layout.charts.push_back(c);
    }
    layout.faceChart.resize(m.faces.size());
    for (size_t f = 0; f < m.faces.size(); ++f) {
        const Tri& t = m.faces[f];
        Vec3d c = (m.verts[t[0]] + m.verts[t[1]] + m.verts[t[2]]) * (1.0 / 3);
        layout.faceChart[f] = fieldSample(g.field, c).branch;
    }
    chooseSeams(m, layout, tf);
    if (!tuneVertexCount(m, layout, tf, kVertices, false) &&
        !tuneVertexCount(m, layout, tf, kVertices, true))
        return false;
    std::vector<FaceUV> uv = chartCorners(m, layout, tf);
    packCharts(m, uv, int(layout.charts.size()), 1024, 1024, 2.0);
    BarkStyle bark;
    bark.across = 70;
    bark.along = 9;
    bark.depth = 0.06;
    return finishBranchModel("tree", m, uv, g.field, bark, 1024, modelPath, mapPath);
}
