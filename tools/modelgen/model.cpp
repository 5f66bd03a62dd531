/*
 * Builds models in two layers: canonical points carry positions, and vertices are copies of a
 * point under a chart key, each with its own UV. addPoint must come before addCopy for that point,
 * because addCopy indexes pointVertex. finishModel flattens the builder into a Model, recording
 * each non-canonical vertex as a seam pair and pointing smoothFaces at canonical vertices.
 * checkModel validates that structure, and writeModel repacks the flat arrays for the file writer.
 */
#include "model.h"

#include <cstdio>
#include <set>

#include "lib/model_file.h"

int addPoint(ModelBuilder& b, Vec3d p) {
    b.points.push_back(p);
    // -1 means the point has no vertex yet; the first addCopy replaces it.
    b.pointVertex.push_back(-1);
    return static_cast<int>(b.points.size()) - 1;
}

int addCopy(ModelBuilder& b, int point, int64_t key, double u, double v) {
    auto k = std::make_pair(point, key);
    auto it = b.copies.find(k);
    // The same point under the same key reuses its vertex, so quads of one chart share corners. A
    // new key makes a separate copy with its own UV, which forms a seam.
    if (it != b.copies.end()) return it->second;
    int vertex = static_cast<int>(b.vertexPoint.size());
    b.copies.emplace(k, vertex);
    b.vertexPoint.push_back(point);
    b.uv.push_back(u);
    b.uv.push_back(v);
    // The first copy made of a point becomes its canonical vertex.
    if (b.pointVertex[point] < 0) b.pointVertex[point] = vertex;
    return vertex;
}

void addTriangle(ModelBuilder& b, int v0, int v1, int v2) {
    b.faces.push_back(v0);
    b.faces.push_back(v1);
    b.faces.push_back(v2);
}

Model finishModel(const ModelBuilder& b) {
    Model m;
    size_t n = b.vertexPoint.size();
    m.positions.resize(n);
    m.texCoords = b.uv;
    for (size_t i = 0; i < n; ++i) {
        int point = b.vertexPoint[i];
        m.positions[i] = b.points[point];
        int canonical = b.pointVertex[point];
        // Each non-canonical vertex adds the pair (vertex, canonical). A point with one copy adds
        // nothing.
        if (canonical != static_cast<int>(i)) {
            m.seamPairs.push_back(static_cast<int>(i));
            m.seamPairs.push_back(canonical);
        }
    }
    m.faces = b.faces;
    m.smoothFaces.resize(b.faces.size());
    for (size_t i = 0; i < b.faces.size(); ++i)
        m.smoothFaces[i] = b.pointVertex[b.vertexPoint[b.faces[i]]];
    return m;
}

void transformModel(Model& m, Vec3d (*map)(Vec3d)) {
    for (Vec3d& p : m.positions)
        p = map(p);
}

ModelCounts modelCounts(const Model& m) {
    return ModelCounts{static_cast<int>(m.positions.size()), static_cast<int>(m.faces.size() / 3),
                       static_cast<int>(m.seamPairs.size() / 2)};
}

bool checkModel(const Model& m, bool closed, const char* name) {
    int nv = static_cast<int>(m.positions.size());
    int nf = static_cast<int>(m.faces.size() / 3);
    bool ok = true;
    std::vector<int> used(nv, 0), dupOf(nv, -1);
    for (size_t i = 0; i + 1 < m.seamPairs.size(); i += 2) {
        int d = m.seamPairs[i], c = m.seamPairs[i + 1];
        // A vertex may be the duplicate in only one seam pair.
        if (dupOf[d] >= 0) {
            std::fprintf(stderr, "%s: vertex %d is a duplicate twice\n", name, d);
            ok = false;
        }
        dupOf[d] = c;
    }
    double minArea = 1e9;
    for (int f = 0; f < nf; ++f) {
        const int* t = &m.faces[3 * f];
        for (int k = 0; k < 3; ++k)
            used[t[k]] = 1;
        Vec3d a = m.positions[t[0]], b = m.positions[t[1]], c = m.positions[t[2]];
        double area = 0.5 * length(cross(b - a, c - a));
        if (area < minArea) minArea = area;
        for (int k = 0; k < 3; ++k) {
            int s = m.smoothFaces[3 * f + k];
            // A corner on a duplicate must have its canonical vertex in smoothFaces; any other
            // corner must repeat its own index.
            int expect = dupOf[t[k]] >= 0 ? dupOf[t[k]] : t[k];
            if (s != expect) {
                std::fprintf(stderr, "%s: face %d corner %d is not on its canonical vertex\n", name,
                             f, k);
                ok = false;
                break;
            }
        }
    }
    for (int i = 0; i < nv; ++i)
        if (!used[i]) {
            std::fprintf(stderr, "%s: vertex %d unused\n", name, i);
            ok = false;
            break;
        }
    // minArea starts at 1e9, so a model with no faces passes this test.
    if (minArea < 1e-9) {
        std::fprintf(stderr, "%s: degenerate triangle (area %g)\n", name, minArea);
        ok = false;
    }
    for (int i = 0; i < nv; ++i) {
        double u = m.texCoords[2 * i], v = m.texCoords[2 * i + 1];
        if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) {
            std::fprintf(stderr, "%s: texCoord of vertex %d out of range\n", name, i);
            ok = false;
            break;
        }
    }
    if (closed) {
        double volume = 0;
        for (int f = 0; f < nf; ++f) {
            const int* t = &m.faces[3 * f];
            // Adds the signed volumes of tetrahedra from the origin to each face. For a closed
            // surface the total does not depend on the origin and is positive when faces wind
            // counter-clockwise seen from outside.
            volume += dot(m.positions[t[0]], cross(m.positions[t[1]], m.positions[t[2]])) / 6;
        }
        if (volume <= 0) {
            std::fprintf(stderr, "%s: faces wind inwards (volume %g)\n", name, volume);
            ok = false;
        }
        // Every edge of a closed surface is shared by exactly two triangles, once each way.
        std::set<std::pair<int, int>> edges;
        // This loop is skipped once an earlier check has failed.
        for (int f = 0; f < nf && ok; ++f)
            for (int k = 0; k < 3; ++k) {
                int a = m.smoothFaces[3 * f + k], b = m.smoothFaces[3 * f + (k + 1) % 3];
                if (!edges.insert({a, b}).second) {
                    std::fprintf(stderr, "%s: edge %d-%d used twice in one direction\n", name, a,
                                 b);
                    ok = false;
                    break;
                }
            }
        // Twins are sought on canonical indices, so seams do not count as open edges.
        for (const auto& e : edges)
            if (!edges.count({e.second, e.first})) {
                std::fprintf(stderr, "%s: edge %d-%d has no twin\n", name, e.first, e.second);
                ok = false;
                break;
            }
    }
    return ok;
}

bool writeModel(const Model& m, const std::string& path) {
    ModelData d;
    d.positions = m.positions;
    ModelCounts c = modelCounts(m);
    d.texCoords.resize(c.vertices);
    for (int i = 0; i < c.vertices; ++i)
        d.texCoords[i] = {m.texCoords[2 * i], m.texCoords[2 * i + 1]};
    d.faces.resize(c.faces);
    d.smoothFaces.resize(c.faces);
    for (int f = 0; f < c.faces; ++f)
        for (int k = 0; k < 3; ++k) {
            d.faces[f][k] = m.faces[3 * f + k];
            d.smoothFaces[f][k] = m.smoothFaces[3 * f + k];
        }
    d.seamPairs.resize(c.seamPairs);
    for (int s = 0; s < c.seamPairs; ++s)
        d.seamPairs[s] = {m.seamPairs[2 * s], m.seamPairs[2 * s + 1]};
    return writeModelFile(path, d);
}
