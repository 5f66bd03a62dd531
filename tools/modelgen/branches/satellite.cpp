// meshModel7: the small crystal that orbits the wooden head, drawn sphere-mapped. A
// double-terminated hexagonal crystal with flat facets: facets are finely subdivided so
// that the smooth vertex normals stay flat inside each facet and only round off along
// the crystal's edges.
#include <algorithm>
#include <cstdio>
#include <map>

#include "charts.h"
#include "mesh.h"
#include "models.h"
#include "remesh.h"

namespace {

constexpr int kFaces = 868;
constexpr int kVertices = 1308;

void addTriangle(std::vector<Vec3d>& tris, Vec3d a, Vec3d b, Vec3d c) {
    tris.push_back(a);
    tris.push_back(b);
    tris.push_back(c);
}

TriMesh weld(const std::vector<Vec3d>& tris, Vec3d centre) {
    TriMesh m;
    std::vector<int> idx;
    for (Vec3d p : tris) {
        int found = -1;
        for (size_t i = 0; i < m.verts.size() && found < 0; ++i)
            if (length(m.verts[i] - p) < 1e-9) found = int(i);
        if (found < 0) {
            found = int(m.verts.size());
            m.verts.push_back(p);
        }
        idx.push_back(found);
    }
    for (size_t i = 0; i < idx.size(); i += 3) {
        Tri t = {idx[i], idx[i + 1], idx[i + 2]};
        Vec3d c = (m.verts[t[0]] + m.verts[t[1]] + m.verts[t[2]]) * (1.0 / 3);
        // Convex: outward is away from the centre.
        if (dot(faceNormalRaw(m, t), c - centre) < 0) std::swap(t[1], t[2]);
        m.faces.push_back(t);
    }
    return m;
}

} // namespace

bool makeSatellite(const std::string& modelPath) {
    Rng64 rng(7);
    const int n = 5, rows = 9;
    Vec3d hex[6];
    for (int j = 0; j < 6; ++j) {
        double a = 2 * kPi * j / 6 + rng.range(-0.08, 0.08);
        double r = 0.072 * rng.range(0.85, 1.1);
        hex[j] = v3(r * std::cos(a), 0, r * std::sin(a));
    }
    const double half = 0.06;
    Vec3d top = v3(0.008, half + 0.09, -0.006), bottom = v3(-0.01, -half - 0.075, 0.008);
    std::vector<Vec3d> tris;
    for (int j = 0; j < 6; ++j) {
        Vec3d b0 = hex[j] - v3(0, half, 0), b1 = hex[(j + 1) % 6] - v3(0, half, 0);
        Vec3d t0 = hex[j] + v3(0, half, 0), t1 = hex[(j + 1) % 6] + v3(0, half, 0);
        auto grid = [&](int i, int k) {
            return lerp(lerp(b0, b1, double(i) / n), lerp(t0, t1, double(i) / n), double(k) / rows);
        };
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < rows; ++k) {
                addTriangle(tris, grid(i, k), grid(i + 1, k), grid(i + 1, k + 1));
                addTriangle(tris, grid(i, k), grid(i + 1, k + 1), grid(i, k + 1));
            }
        for (int cap = 0; cap < 2; ++cap) {
            Vec3d apex = cap ? bottom : top;
            Vec3d e0 = cap ? b0 : t0, e1 = cap ? b1 : t1;
            auto tp = [&](int a, int b) {
                return apex + (e0 - apex) * (double(a) / n) + (e1 - e0) * (double(b) / n);
            };
            for (int a = 0; a < n; ++a)
                for (int b = 0; b <= a; ++b) {
                    addTriangle(tris, tp(a, b), tp(a + 1, b), tp(a + 1, b + 1));
                    if (b < a) addTriangle(tris, tp(a, b), tp(a + 1, b + 1), tp(a, b + 1));
                }
        }
    }
    TriMesh m = weld(tris, v3(0, 0, 0));
    // Splitting an edge at its midpoint keeps every facet flat.
    RemeshSurface keep;
    keep.project = [](Vec3d p) { return p; };
    keep.edgeLength = [](Vec3d) { return 1.0; };
    adjustFaceCount(m, keep, kFaces);
    // Lean the crystal so that it tumbles as it spins, and centre it where the scene wants.
    for (Vec3d& p : m.verts)
        p = rotateAbout(p, v3(0, 0, 1), 0.4) + v3(0, 0.25, 0);
    if (!checkSphereTopology(m, "satellite")) return false;

    // One flat chart per facet; single faces get charts of their own until the copies
    // come to the wanted vertex count.
    ChartLayout layout;
    std::map<std::array<long, 3>, int> facetOf;
    layout.faceChart.resize(m.faces.size());
    for (size_t f = 0; f < m.faces.size(); ++f) {
        Vec3d nrm = normalizeByInverse(faceNormalRaw(m, m.faces[f]));
        std::array<long, 3> key = {std::lround(nrm.x * 1e4), std::lround(nrm.y * 1e4),
                                   std::lround(nrm.z * 1e4)};
        auto it = facetOf.find(key);
        if (it == facetOf.end()) {
            it = facetOf.emplace(key, int(layout.charts.size())).first;
            layout.charts.push_back(planarChart(m.verts[m.faces[f][0]], nrm));
        }
        layout.faceChart[f] = it->second;
    }
    BranchField none;
    TubeFrames tf;
    tf.field = &none;
    if (!tuneVertexCount(m, layout, tf, kVertices, true)) return false;
    std::vector<FaceUV> uv = chartCorners(m, layout, tf);
    packCharts(m, uv, int(layout.charts.size()), 256, 256, 1.0);
    ModelData d = buildModelData(m, uv);
    std::printf("satellite: %zu vertices, %zu faces, %zu seam pairs\n", d.positions.size(),
                d.faces.size(), d.seamPairs.size());
    if (!validateModelData(d, "satellite")) return false;
    return writeModelFile(modelPath, d);
}
