/*
 * Tests and repairs indexed triangle meshes. Closedness is checked on sorted directed-edge keys.
 * Components and the largest part come from a union-find over vertices, while area, volume and
 * normals are sums of per-face cross products. checkSphereTopology trusts eulerCharacteristic only
 * after isClosedManifold passes, because the edge count there assumes every edge has two faces.
 */
#include "mesh.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <utility>

namespace {

uint64_t edgeKey(int a, int b) {
    // a goes into the high 32 bits and b into the low, so (a, b) and (b, a) give different keys.
    return (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
}

struct DisjointSet {
    std::vector<int> parent;
    explicit DisjointSet(int n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    int find(int x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    }
    // The root of a is hung under the root of b, with no ranking.
    void unite(int a, int b) { parent[find(a)] = find(b); }
};

} // namespace

bool isClosedManifold(const TriMesh& m, std::string* why) {
    std::vector<uint64_t> directed;
    directed.reserve(m.faces.size() * 3);
    for (const Tri& f : m.faces)
        for (int k = 0; k < 3; ++k)
            directed.push_back(edgeKey(f[k], f[(k + 1) % 3]));
    std::sort(directed.begin(), directed.end());
    // After sorting, equal keys sit side by side, so a repeat means two faces run the same edge in
    // the same direction.
    for (size_t i = 1; i < directed.size(); ++i)
        if (directed[i] == directed[i - 1]) {
            if (why) *why = "a directed edge is used twice (non-manifold or flipped face)";
            return false;
        }
    for (uint64_t e : directed) {
        int a = int(e >> 32), b = int(e & 0xffffffffu);
        if (a == b) {
            if (why) *why = "a face repeats a vertex";
            return false;
        }
        // Since there are no repeats, finding every reverse edge means each undirected edge has
        // exactly two faces, wound oppositely.
        if (!std::binary_search(directed.begin(), directed.end(), edgeKey(b, a))) {
            if (why) *why = "an edge has no opposite face (hole or inconsistent winding)";
            return false;
        }
    }
    return true;
}

int eulerCharacteristic(const TriMesh& m) {
    std::vector<char> used(m.verts.size(), 0);
    for (const Tri& f : m.faces)
        for (int v : f)
            used[v] = 1;
    int v = int(std::count(used.begin(), used.end(), 1));
    // In a closed manifold every edge is shared by two faces.
    int e = int(m.faces.size() * 3 / 2);
    return v - e + int(m.faces.size());
}

int connectedComponents(const TriMesh& m) {
    DisjointSet ds(int(m.verts.size()));
    std::vector<char> used(m.verts.size(), 0);
    for (const Tri& f : m.faces) {
        ds.unite(f[0], f[1]);
        ds.unite(f[1], f[2]);
        for (int v : f)
            used[v] = 1;
    }
    int n = 0;
    for (size_t i = 0; i < m.verts.size(); ++i)
        if (used[i] && ds.find(int(i)) == int(i)) ++n;
    return n;
}

void dropUnusedVertices(TriMesh& m) {
    std::vector<int> remap(m.verts.size(), -1);
    std::vector<Vec3d> verts;
    for (Tri& f : m.faces)
        for (int& v : f) {
            // Vertices are renumbered in order of first use by the faces, so the order can change
            // even when no vertex is dropped.
            if (remap[v] < 0) {
                remap[v] = int(verts.size());
                verts.push_back(m.verts[v]);
            }
            v = remap[v];
        }
    m.verts = std::move(verts);
}

void keepLargestComponent(TriMesh& m) {
    DisjointSet ds(int(m.verts.size()));
    for (const Tri& f : m.faces) {
        ds.unite(f[0], f[1]);
        ds.unite(f[1], f[2]);
    }
    std::vector<int> count(m.verts.size(), 0);
    for (const Tri& f : m.faces)
        ++count[ds.find(f[0])];
    int best = int(std::max_element(count.begin(), count.end()) - count.begin());
    std::vector<Tri> kept;
    for (const Tri& f : m.faces)
        if (ds.find(f[0]) == best) kept.push_back(f);
    m.faces = std::move(kept);
    dropUnusedVertices(m);
}

double surfaceArea(const TriMesh& m) {
    double a = 0;
    for (const Tri& f : m.faces)
        a += 0.5 * length(faceNormalRaw(m, f));
    return a;
}

double signedVolume(const TriMesh& m) {
    double v = 0;
    for (const Tri& f : m.faces)
        v += dot(m.verts[f[0]], cross(m.verts[f[1]], m.verts[f[2]])) / 6.0;
    return v;
}

std::vector<Vec3d> areaWeightedNormals(const TriMesh& m) {
    std::vector<Vec3d> n(m.verts.size());
    for (const Tri& f : m.faces) {
        Vec3d fn = faceNormalRaw(m, f);
        for (int v : f)
            n[v] += fn;
    }
    for (Vec3d& x : n)
        x = normalizeByInverse(x);
    return n;
}

double minFaceArea(const TriMesh& m) {
    double a = 1e300;
    for (const Tri& f : m.faces)
        a = std::min(a, 0.5 * length(faceNormalRaw(m, f)));
    return a;
}

bool checkSphereTopology(const TriMesh& m, const char* name) {
    std::string why;
    bool closed = isClosedManifold(m, &why);
    // The Euler number is computed only when the mesh is closed, since its edge count needs that.
    int chi = closed ? eulerCharacteristic(m) : 0;
    int parts = connectedComponents(m);
    std::printf("%s: %zu vertices, %zu faces, closed %s, Euler %d, components %d\n", name,
                m.verts.size(), m.faces.size(), closed ? "yes" : why.c_str(), chi, parts);
    return closed && chi == 2 && parts == 1;
}
