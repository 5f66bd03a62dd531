/*
 * Splits a mesh with one vertex per position wherever its faces' corners carry different texture
 * keys. Corners are sorted by vertex, face and corner, and buildModelData walks each vertex's run
 * in that fixed order. countOutputVertices reaches the same total by counting distinct keys per
 * vertex. validateModelData then checks indices, positions, seam pairs and the texture range, and
 * that the smooth faces form a closed, outward-wound genus-0 surface.
 */
#include "model_layout.h"

#include <algorithm>
#include <cstdio>

#include "mesh.h"

namespace {

struct CornerRef {
    int vertex, key, face, corner;
};

std::vector<CornerRef> sortedCorners(const TriMesh& m, const std::vector<FaceUV>& corners) {
    std::vector<CornerRef> refs;
    refs.reserve(m.faces.size() * 3);
    for (size_t f = 0; f < m.faces.size(); ++f)
        for (int k = 0; k < 3; ++k)
            refs.push_back({m.faces[f][k], corners[f][k].key, int(f), k});
    // This fixed order makes the lowest face's key the one that keeps the vertex's own index.
    std::sort(refs.begin(), refs.end(), [](const CornerRef& a, const CornerRef& b) {
        if (a.vertex != b.vertex) return a.vertex < b.vertex;
        if (a.face != b.face) return a.face < b.face;
        return a.corner < b.corner;
    });
    return refs;
}

} // namespace

int countOutputVertices(const TriMesh& m, const std::vector<FaceUV>& corners) {
    std::vector<std::vector<int>> keys(m.verts.size());
    for (size_t f = 0; f < m.faces.size(); ++f)
        for (int k = 0; k < 3; ++k)
            keys[m.faces[f][k]].push_back(corners[f][k].key);
    int n = 0;
    for (auto& l : keys) {
        std::sort(l.begin(), l.end());
        // A vertex whose corners carry keys 3, 3 and 7 yields 2 output vertices.
        n += int(std::unique(l.begin(), l.end()) - l.begin());
    }
    return n;
}

ModelData buildModelData(const TriMesh& m, const std::vector<FaceUV>& corners) {
    ModelData d;
    size_t vc = m.verts.size();
    // The copy keeps every canonical vertex at its index; duplicates are appended after vc.
    d.positions = m.verts;
    d.texCoords.assign(vc, {0, 0});
    // Smooth faces keep the unsplit indices, so shading stays continuous across seams.
    d.smoothFaces = m.faces;
    d.faces = m.faces;
    std::vector<CornerRef> refs = sortedCorners(m, corners);
    // The copy met first (lowest face) is the canonical one; later keys become duplicates.
    size_t i = 0;
    while (i < refs.size()) {
        size_t j = i;
        int v = refs[i].vertex;
        std::vector<std::pair<int, int>> keyToIndex; // key -> output vertex
        while (j < refs.size() && refs[j].vertex == v) {
            const CornerRef& r = refs[j];
            const CornerUV& c = corners[r.face][r.corner];
            int out = -1;
            // A linear search, since a vertex has only a few keys.
            for (auto& kv : keyToIndex)
                if (kv.first == r.key) out = kv.second;
            if (out < 0) {
                // For example, vertex 5 with keys 3 then 7 and vc 100 maps key 3 to 5, and key 7
                // to new vertex 100 with seam pair (100, 5).
                if (keyToIndex.empty()) {
                    out = v;
                } else {
                    out = int(d.positions.size());
                    d.positions.push_back(m.verts[v]);
                    d.texCoords.push_back({0, 0});
                    d.seamPairs.push_back({out, v});
                }
                // The texture coordinate of a key comes from its first corner; later corners with
                // that key take only the index.
                d.texCoords[out] = {c.u, c.v};
                keyToIndex.push_back({r.key, out});
            }
            d.faces[r.face][r.corner] = out;
            ++j;
        }
        i = j;
    }
    return d;
}

bool validateModelData(const ModelData& d, const char* name) {
    auto fail = [&](const char* what) {
        std::fprintf(stderr, "%s: %s\n", name, what);
        return false;
    };
    int vc = int(d.positions.size());
    std::vector<int> used(vc, 0), dupOf(vc, -1);
    for (size_t f = 0; f < d.faces.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            int a = d.faces[f][k], s = d.smoothFaces[f][k];
            if (a < 0 || a >= vc || s < 0 || s >= vc) return fail("index out of range");
            used[a] = 1;
            // An exact comparison is valid because duplicates are pushed from the same stored
            // position.
            if (d.positions[a].x != d.positions[s].x || d.positions[a].y != d.positions[s].y ||
                d.positions[a].z != d.positions[s].z)
                return fail("smooth corner not at the face corner's position");
        }
    for (int v = 0; v < vc; ++v)
        if (!used[v]) return fail("unused vertex");
    for (auto& sp : d.seamPairs) {
        if (sp[0] < 0 || sp[0] >= vc || sp[1] < 0 || sp[1] >= vc) return fail("bad seam pair");
        // Each duplicate may belong to one seam pair only.
        if (dupOf[sp[0]] >= 0) return fail("duplicate in two seam pairs");
        dupOf[sp[0]] = sp[1];
    }
    for (const Tri& t : d.smoothFaces)
        for (int v : t)
            if (dupOf[v] >= 0) return fail("smooth face uses a duplicate");
    for (size_t v = 0; v < d.texCoords.size(); ++v)
        if (!(d.texCoords[v][0] >= 0 && d.texCoords[v][0] <= 1 && d.texCoords[v][1] >= 0 &&
              d.texCoords[v][1] <= 1))
            return fail("texCoord outside 0..1");
    TriMesh sm;
    sm.verts = d.positions;
    sm.faces = d.smoothFaces;
    for (const Tri& t : sm.faces)
        if (0.5 * length(faceNormalRaw(sm, t)) < 1e-12) return fail("zero-area triangle");
    std::string why;
    // Closedness is tested on the smooth faces, because the split faces are open along their
    // seams.
    if (!isClosedManifold(sm, &why)) return fail(why.c_str());
    // This check runs only after closedness has passed, as the Euler count requires.
    if (eulerCharacteristic(sm) != 2) return fail("not genus 0");
    if (signedVolume(sm) <= 0) return fail("faces wound inwards");
    return true;
}
