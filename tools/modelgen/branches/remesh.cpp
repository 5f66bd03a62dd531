/*
 * Edits a closed triangle mesh through EditMesh, which keeps a face list per vertex and marks
 * removed faces dead instead of erasing them, so vertex and face indices stay stable while a pass
 * walks an edge list taken at its start. remesh runs split, collapse, flip and smooth passes each
 * iteration, driven by the RemeshSurface's wanted edge length and its projection; relax runs only
 * flips and smoothing; adjustFaceCount splits or collapses single edges until the live face count
 * hits the target. Each entry point copies the mesh into an EditMesh and writes it back with
 * toMesh.
 */
#include "remesh.h"

#include <algorithm>
#include <cstdio>

#include "mesh.h"

namespace {

// One undirected edge as listed by edges(): a < b, and len is its length (or, in adjustFaceCount,
// its ratio to the wanted length) at the moment of listing.
struct Edge {
    int a, b;
    double len;
};

// A triangle mesh that can be edited in place: faces are killed rather than erased, and
// every vertex keeps the list of its live faces.
struct EditMesh {
    // Positions never shrink: a collapsed-away vertex keeps its slot, recognisable by an empty vf
    // list.
    std::vector<Vec3d> p;
    std::vector<Tri> f;
    std::vector<char> dead;
    // For each vertex, the ids of its live faces; split, collapse and flip keep this in step with
    // f and dead.
    std::vector<std::vector<int>> vf;
    int liveFaces = 0;

    explicit EditMesh(const TriMesh& m) : p(m.verts), f(m.faces), dead(m.faces.size(), 0) {
        vf.resize(p.size());
        for (size_t i = 0; i < f.size(); ++i)
            for (int v : f[i])
                vf[v].push_back(int(i));
        liveFaces = int(f.size());
    }

    // Copies every position, keeps only live faces, then hands the result to dropUnusedVertices
    // for the slots left by collapses.
    TriMesh toMesh() const {
        TriMesh m;
        m.verts = p;
        for (size_t i = 0; i < f.size(); ++i)
            if (!dead[i]) m.faces.push_back(f[i]);
        dropUnusedVertices(m);
        return m;
    }

    static bool has(const Tri& t, int v) { return t[0] == v || t[1] == v || t[2] == v; }

    // The (up to two) faces of edge a-b.
    int edgeFaces(int a, int b, int out[2]) const {
        int n = 0;
        for (int fi : vf[a])
            if (has(f[fi], b)) {
                if (n < 2) out[n] = fi;
                ++n;
            }
        return n;
    }

    static int third(const Tri& t, int a, int b) {
        for (int v : t)
            if (v != a && v != b) return v;
        return -1;
    }

    // Sorted and unique so that collapse can test shared neighbours with binary_search.
    void neighbours(int v, std::vector<int>& out) const {
        out.clear();
        for (int fi : vf[v])
            for (int w : f[fi])
                if (w != v) out.push_back(w);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

    int valence(int v) const { return int(vf[v].size()); } // closed: faces == edges

    // Unnormalised; its length is twice the face's area, which smoothPass uses as a weight.
    Vec3d normalOf(const Tri& t) const { return cross(p[t[1]] - p[t[0]], p[t[2]] - p[t[0]]); }

    // Expects fi to be in v's list.
    void removeFaceFrom(int v, int fi) {
        auto& l = vf[v];
        l.erase(std::find(l.begin(), l.end(), fi));
    }

    void addFace(const Tri& t) {
        int id = int(f.size());
        f.push_back(t);
        dead.push_back(0);
        for (int v : t)
            vf[v].push_back(id);
        ++liveFaces;
    }

    // Adds vertex m at 'at' and turns two faces into four with the winding kept: (a,b,c) and
    // (b,a,d) become (a,m,c), (m,b,c), (m,a,d) and (b,m,d). The face count rises by exactly two.
    bool split(int a, int b, Vec3d at) {
        int ef[2];
        if (edgeFaces(a, b, ef) != 2) return false;
        int m = int(p.size());
        p.push_back(at);
        vf.emplace_back();
        for (int fi : ef) {
            Tri t = f[fi];
            Tri t2 = t;
            for (int k = 0; k < 3; ++k) {
                if (t[k] == b) t[k] = m;
                if (t2[k] == a) t2[k] = m;
            }
            f[fi] = t;
            // The rewritten face no longer holds b; m takes its place in that face's list.
            removeFaceFrom(b, fi);
            vf[m].push_back(fi);
            addFace(t2);
        }
        return true;
    }

    // Moves a onto b (b goes to 'at'). Refuses anything that would break the manifold,
    // fold a face over or make an edge longer than maxLen.
    bool collapse(int a, int b, Vec3d at, double maxLen) {
        int ef[2];
        if (edgeFaces(a, b, ef) != 2) return false;
        int c = third(f[ef[0]], a, b), d = third(f[ef[1]], a, b);
        if (c == d) return false;
        // Reused across calls so the neighbour lists do not reallocate on every collapse.
        static thread_local std::vector<int> na, nb;
        neighbours(a, na);
        neighbours(b, nb);
        int common = 0;
        for (int v : na)
            if (std::binary_search(nb.begin(), nb.end(), v)) ++common;
        // c and d must be the only shared neighbours; otherwise the merge would make a duplicate
        // edge.
        if (common != 2) return false; // link condition
        // c and d each lose a face, so a valence of 3 would drop to 2.
        if (valence(c) <= 3 || valence(d) <= 3) return false;
        // a and b merge into one vertex of valence va + vb - 4; two valence-6 vertices give 8,
        // allowed, while 8 and 7 give 11, refused.
        if (valence(a) + valence(b) - 4 > 10) return false;
        for (int v : na)
            if (length(p[v] - at) > maxLen) return false;
        for (int v : nb)
            if (length(p[v] - at) > maxLen) return false;
        // No face may flip or become a sliver.
        for (int pass = 0; pass < 2; ++pass) {
            int v = pass == 0 ? a : b;
            for (int fi : vf[v]) {
                if (fi == ef[0] || fi == ef[1]) continue;
                Tri t = f[fi];
                Vec3d before = normalOf(t);
                for (int& w : t)
                    if (w == a || w == b) w = -1;
                Vec3d q[3];
                for (int k = 0; k < 3; ++k)
                    q[k] = t[k] < 0 ? at : p[t[k]];
                Vec3d after = cross(q[1] - q[0], q[2] - q[0]);
                double la = length(after), lb = length(before);
                if (la <= 0 || lb <= 0) return false;
                // The face's new normal may turn from the old one by at most 60 degrees (cosine
                // 0.5).
                if (dot(after, before) < 0.5 * la * lb) return false;
                double e =
                    std::max({length(q[1] - q[0]), length(q[2] - q[1]), length(q[0] - q[2])});
                // la is twice the area; an equilateral face of side 1 gives about 0.87 against the
                // bound 0.05, so only thin slivers are refused.
                if (la < 0.05 * e * e) return false;
            }
        }
        // The two faces of the edge are removed first so that vf[a] then holds only faces that
        // survive and are relabelled to b. Two faces are lost per collapse.
        for (int fi : ef) {
            dead[fi] = 1;
            --liveFaces;
            for (int v : f[fi])
                removeFaceFrom(v, fi);
        }
        for (int fi : vf[a]) {
            for (int& w : f[fi])
                if (w == a) w = b;
            vf[b].push_back(fi);
        }
        vf[a].clear();
        p[b] = at;
        return true;
    }

    bool flip(int a, int b) {
        int ef[2];
        if (edgeFaces(a, b, ef) != 2) return false;
        // Orient so that ef[0] holds a->b.
        Tri t0 = f[ef[0]];
        int k = 0;
        while (t0[k] != a)
            ++k;
        // After this, ef[0] runs a->b->c and ef[1] runs b->a->d, which the new faces' winding
        // relies on.
        if (t0[(k + 1) % 3] != b) std::swap(ef[0], ef[1]);
        int c = third(f[ef[0]], a, b), d = third(f[ef[1]], a, b);
        if (c == d) return false;
        for (int fi : vf[c])
            if (has(f[fi], d)) return false; // c-d already an edge
        // a and b each lose a face, so they must keep at least three.
        if (valence(a) <= 3 || valence(b) <= 3) return false;
        // Flipping moves one edge from a and b to c and d; the after sum adds one to a's and b's
        // offsets and takes one from c's and d's. Example: valences 7, 7, 5, 5 give before 4 and
        // after 0, so the flip is made.
        int before = std::abs(valence(a) - 6) + std::abs(valence(b) - 6) +
                     std::abs(valence(c) - 6) + std::abs(valence(d) - 6);
        int after = std::abs(valence(a) - 7) + std::abs(valence(b) - 7) + std::abs(valence(c) - 5) +
                    std::abs(valence(d) - 5);
        if (after >= before) return false;
        // a->b->c and b->a->d become c->d->b... keep geometry sane.
        Tri n0 = {c, a, d}, n1 = {d, b, c};
        Vec3d o0 = normalOf(f[ef[0]]), o1 = normalOf(f[ef[1]]);
        Vec3d m0 = normalOf(n0), m1 = normalOf(n1);
        Vec3d avg = normalizeByInverse(normalizeByInverse(o0) + normalizeByInverse(o1));
        // Each new face's normal must stay close to the average of the two old unit normals, or
        // the flip is refused.
        if (dot(normalizeByInverse(m0), avg) < 0.7 || dot(normalizeByInverse(m1), avg) < 0.7)
            return false;
        // Face ids are reused, so liveFaces does not change.
        for (int fi : ef)
            for (int v : f[fi])
                removeFaceFrom(v, fi);
        f[ef[0]] = n0;
        f[ef[1]] = n1;
        for (int i = 0; i < 2; ++i)
            for (int v : f[ef[i]])
                vf[v].push_back(ef[i]);
        return true;
    }

    // On a closed, consistently wound mesh every edge appears once as a->b and once as b->a, so
    // keeping a < b lists each edge exactly once.
    std::vector<Edge> edges() const {
        std::vector<Edge> e;
        for (size_t i = 0; i < f.size(); ++i) {
            if (dead[i]) continue;
            for (int k = 0; k < 3; ++k) {
                int a = f[i][k], b = f[i][(k + 1) % 3];
                if (a < b) e.push_back({a, b, length(p[a] - p[b])});
            }
        }
        return e;
    }
};

// At most 8 rounds, longest edges first, with index tie-breaks for a fixed order; an edge is split
// when longer than 4/3 of the wanted length at its midpoint (wanted 0.3 splits anything over 0.4),
// and the new vertex is projected onto the surface.
void splitPass(EditMesh& m, const RemeshSurface& s) {
    for (int round = 0; round < 8; ++round) {
        std::vector<Edge> e = m.edges();
        std::sort(e.begin(), e.end(), [](const Edge& x, const Edge& y) {
            return x.len != y.len ? x.len > y.len : (x.a != y.a ? x.a < y.a : x.b < y.b);
        });
        int n = 0;
        for (const Edge& ed : e) {
            Vec3d mid = (m.p[ed.a] + m.p[ed.b]) * 0.5;
            double target = s.edgeLength(mid);
            if (ed.len <= 4.0 / 3.0 * target) continue;
            if (length(m.p[ed.a] - m.p[ed.b]) != ed.len) continue; // edge changed
            if (m.split(ed.a, ed.b, s.project(mid))) ++n;
        }
        if (n == 0) break;
    }
}

// A single sweep, shortest edges first. The length is recomputed because earlier collapses in the
// sweep may have moved b; edges under 0.8 of the wanted length are collapsed, and the 4/3 limit
// passed to collapse matches splitPass's threshold so a collapse does not make edges the next
// split pass would cut again.
void collapsePass(EditMesh& m, const RemeshSurface& s) {
    std::vector<Edge> e = m.edges();
    std::sort(e.begin(), e.end(), [](const Edge& x, const Edge& y) {
        return x.len != y.len ? x.len < y.len : (x.a != y.a ? x.a < y.a : x.b < y.b);
    });
    for (const Edge& ed : e) {
        // An endpoint with no faces was collapsed away earlier in this sweep.
        if (m.vf[ed.a].empty() || m.vf[ed.b].empty()) continue;
        double cur = length(m.p[ed.a] - m.p[ed.b]);
        Vec3d mid = (m.p[ed.a] + m.p[ed.b]) * 0.5;
        double target = s.edgeLength(mid);
        if (cur >= 0.8 * target) continue;
        m.collapse(ed.a, ed.b, s.project(mid), 4.0 / 3.0 * target);
    }
}

// One sweep over a snapshot of the edges; flip itself refuses edges that no longer have two faces.
void flipPass(EditMesh& m) {
    std::vector<Edge> e = m.edges();
    for (const Edge& ed : e)
        m.flip(ed.a, ed.b);
}

void smoothPass(EditMesh& m, const RemeshSurface& s) {
    // New positions go to np and are applied at the end, so every vertex is smoothed from the old
    // positions and the visiting order does not matter.
    std::vector<Vec3d> np(m.p.size());
    std::vector<int> nb;
    for (size_t v = 0; v < m.p.size(); ++v) {
        np[v] = m.p[v];
        if (m.vf[v].empty()) continue;
        // Area-weighted centroid of the one-ring, moved within the tangent plane only.
        Vec3d n{}, c{};
        double wsum = 0;
        for (int fi : m.vf[v]) {
            const Tri& t = m.f[fi];
            Vec3d fn = m.normalOf(t);
            double a = length(fn);
            n += fn;
            c += (m.p[t[0]] + m.p[t[1]] + m.p[t[2]]) * (a / 3.0);
            wsum += a;
        }
        if (wsum <= 0) continue;
        c = c * (1.0 / wsum);
        n = normalizeByInverse(n);
        Vec3d d = c - m.p[v];
        // Only the tangential part of the offset is kept, so smoothing slides vertices along the
        // surface; half of it is applied and the result is projected back.
        d -= n * dot(n, d);
        np[v] = s.project(m.p[v] + d * 0.5);
    }
    m.p = np;
}

} // namespace

// The four passes run in this fixed order each iteration: sizes are fixed first, then valences,
// then positions.
void remesh(TriMesh& mesh, const RemeshSurface& s, int iterations) {
    EditMesh m(mesh);
    for (int it = 0; it < iterations; ++it) {
        splitPass(m, s);
        collapsePass(m, s);
        flipPass(m);
        smoothPass(m, s);
    }
    mesh = m.toMesh();
}

// Flips and smoothing neither add nor remove faces or vertices, so the counts stay as they are.
void relax(TriMesh& mesh, const RemeshSurface& s, int iterations) {
    EditMesh m(mesh);
    for (int it = 0; it < iterations; ++it) {
        flipPass(m);
        smoothPass(m, s);
    }
    mesh = m.toMesh();
}

// Each split adds two faces and each collapse removes two, so only a target with the current
// count's parity can be reached; otherwise the loop stops after 100 rounds and the mismatch is
// printed.
void adjustFaceCount(TriMesh& mesh, const RemeshSurface& s, int target) {
    EditMesh m(mesh);
    for (int guard = 0; guard < 100 && m.liveFaces != target; ++guard) {
        std::vector<Edge> e = m.edges();
        // Relative to the wanted size, so that the adaptive parts stay balanced.
        for (Edge& ed : e)
            ed.len /= s.edgeLength((m.p[ed.a] + m.p[ed.b]) * 0.5);
        if (m.liveFaces < target) {
            std::sort(e.begin(), e.end(), [](const Edge& x, const Edge& y) {
                return x.len != y.len ? x.len > y.len : (x.a != y.a ? x.a < y.a : x.b < y.b);
            });
            std::vector<char> touched(m.p.size() + e.size(), 0);
            for (const Edge& ed : e) {
                if (m.liveFaces >= target) break;
                // Touched vertices allow at most one change around each vertex per round, so the
                // edges listed at the start of the round stay valid.
                if (touched[ed.a] || touched[ed.b]) continue;
                Vec3d mid = (m.p[ed.a] + m.p[ed.b]) * 0.5;
                if (m.split(ed.a, ed.b, s.project(mid))) touched[ed.a] = touched[ed.b] = 1;
            }
        } else {
            std::sort(e.begin(), e.end(), [](const Edge& x, const Edge& y) {
                return x.len != y.len ? x.len < y.len : (x.a != y.a ? x.a < y.a : x.b < y.b);
            });
            std::vector<char> touched(m.p.size(), 0);
            for (const Edge& ed : e) {
                if (m.liveFaces <= target) break;
                if (touched[ed.a] || touched[ed.b]) continue;
                Vec3d mid = (m.p[ed.a] + m.p[ed.b]) * 0.5;
                double target2 = s.edgeLength(mid);
                // The 2x length limit is looser than collapsePass's 4/3, trading evenness for
                // reaching the exact count.
                if (m.collapse(ed.a, ed.b, s.project(mid), 2.0 * target2)) {
                    touched[ed.b] = 1;
                    std::vector<int> nb;
                    m.neighbours(ed.b, nb);
                    for (int v : nb)
                        touched[v] = 1;
                }
            }
        }
    }
    mesh = m.toMesh();
    if (int(mesh.faces.size()) != target)
        std::fprintf(stderr, "adjustFaceCount: reached %zu faces, wanted %d\n", mesh.faces.size(),
                     target);
}
