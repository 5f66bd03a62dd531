/*
 * Evaluates a signed field for a set of tapered tubes and polygonises its zero set. Each branch
 * term is the distance to the nearest axis point minus the interpolated radius, and the terms
 * combine through a log-sum-exp smooth minimum of width blend. prepareField must run first: it
 * grows a box around each branch and bins the branches into a uniform grid. fieldSample uses that
 * grid to visit only nearby branches, and polygoniseField uses the boxes to bound its per-branch
 * loops. Points outside every box read as value 1.0, that is, outside.
 */
#include "field.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

namespace {

// Beyond this many blend widths a branch no longer changes the smooth union measurably.
constexpr double kReach = 14.0;

struct BranchDistance {
    double d;
    double along;
    double radius;
    Vec3d axisPoint;
    Vec3d tangent;
};

// Keeps the segment with the smallest d, the earlier one on ties. The radius is interpolated
// linearly by the nearest point's parameter, so d is the distance to the axis minus the local
// radius. A zero-length segment keeps the previous best tangent.
BranchDistance branchDistance(const Branch& b, Vec3d p) {
    BranchDistance best{1e300, 0, 0, b.points[0], v3(0, 1, 0)};
    if (b.points.size() == 1) {
        best.d = length(p - b.points[0]) - b.radii[0];
        best.radius = b.radii[0];
        return best;
    }
    double along = 0;
    for (size_t i = 0; i + 1 < b.points.size(); ++i) {
        Vec3d a = b.points[i], e = b.points[i + 1] - a;
        double t, len = length(e);
        Vec3d c = nearestOnSegment(p, a, e, &t);
        double r = b.radii[i] + (b.radii[i + 1] - b.radii[i]) * t;
        double d = length(p - c) - r;
        if (d < best.d) best = {d, along + t * len, r, c, len > 0 ? e * (1 / len) : best.tangent};
        along += len;
    }
    return best;
}

bool inBox(Vec3d p, Vec3d lo, Vec3d hi) {
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

// Cells are indexed with x fastest, then y, then z; a point outside the grid gets a shared empty
// list.
const std::vector<int>& cellBranches(const BranchField& f, Vec3d p) {
    static const std::vector<int> none;
    int c[3];
    double q[3] = {p.x - f.gridLo.x, p.y - f.gridLo.y, p.z - f.gridLo.z};
    for (int k = 0; k < 3; ++k) {
        c[k] = int(std::floor(q[k] / f.gridCell));
        if (c[k] < 0 || c[k] >= f.gridDim[k]) return none;
    }
    return f.gridBranches[(size_t(c[2]) * f.gridDim[1] + c[1]) * f.gridDim[0] + c[0]];
}

} // namespace

// Example: radius 0.1 and blend 0.02 grow the box by 0.1 + 14 * 0.02 = 0.38 on every side. Each
// branch needs at least one radius for max_element.
void prepareField(BranchField& f) {
    size_t n = f.branches.size();
    f.boxLo.assign(n, Vec3d{});
    f.boxHi.assign(n, Vec3d{});
    Vec3d lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    for (size_t i = 0; i < n; ++i) {
        const Branch& b = f.branches[i];
        double rmax = *std::max_element(b.radii.begin(), b.radii.end());
        double g = rmax + kReach * f.blend;
        Vec3d blo{1e300, 1e300, 1e300}, bhi{-1e300, -1e300, -1e300};
        for (Vec3d p : b.points) {
            blo = {std::min(blo.x, p.x - g), std::min(blo.y, p.y - g), std::min(blo.z, p.z - g)};
            bhi = {std::max(bhi.x, p.x + g), std::max(bhi.y, p.y + g), std::max(bhi.z, p.z + g)};
        }
        f.boxLo[i] = blo;
        f.boxHi[i] = bhi;
        lo = {std::min(lo.x, blo.x), std::min(lo.y, blo.y), std::min(lo.z, blo.z)};
        hi = {std::max(hi.x, bhi.x), std::max(hi.y, bhi.y), std::max(hi.z, bhi.z)};
    }
    f.gridLo = lo;
    f.gridDim[0] = int((hi.x - lo.x) / f.gridCell) + 1;
    f.gridDim[1] = int((hi.y - lo.y) / f.gridCell) + 1;
    f.gridDim[2] = int((hi.z - lo.z) / f.gridCell) + 1;
    f.gridBranches.assign(size_t(f.gridDim[0]) * f.gridDim[1] * f.gridDim[2], {});
    for (size_t i = 0; i < n; ++i) {
        int c0[3], c1[3];
        double l[3] = {f.boxLo[i].x - lo.x, f.boxLo[i].y - lo.y, f.boxLo[i].z - lo.z};
        double h[3] = {f.boxHi[i].x - lo.x, f.boxHi[i].y - lo.y, f.boxHi[i].z - lo.z};
        for (int k = 0; k < 3; ++k) {
            // A branch is listed in every cell its box touches, so any point inside the box finds
            // the branch in its own cell's list.
            c0[k] = std::max(0, int(std::floor(l[k] / f.gridCell)));
            c1[k] = std::min(f.gridDim[k] - 1, int(std::floor(h[k] / f.gridCell)));
        }
        for (int z = c0[2]; z <= c1[2]; ++z)
            for (int y = c0[1]; y <= c1[1]; ++y)
                for (int x = c0[0]; x <= c1[0]; ++x)
                    f.gridBranches[(size_t(z) * f.gridDim[1] + y) * f.gridDim[0] + x].push_back(
                        int(i));
    }
}

FieldSample fieldSample(const BranchField& f, Vec3d p) {
    // Smooth union as -k log(sum exp(-d / k)), offset by the smallest d against overflow.
    double dmin = 1e300;
    BranchDistance best{};
    int bestBranch = -1;
    const std::vector<int>& list = cellBranches(f, p);
    // Reused per thread so that no call allocates anew.
    static thread_local std::vector<double> ds;
    ds.clear();
    for (int i : list) {
        if (!inBox(p, f.boxLo[i], f.boxHi[i])) continue;
        BranchDistance bd = branchDistance(f.branches[i], p);
        ds.push_back(bd.d);
        if (bd.d < dmin) {
            dmin = bd.d;
            best = bd;
            bestBranch = i;
        }
    }
    // No branch box contains p: report a fixed positive value and no branch. Otherwise the
    // reported branch is the one with the smallest d.
    if (bestBranch < 0) return {1.0, -1, 0, 0, p, v3(0, 1, 0)};
    double s = 0;
    for (double d : ds)
        s += std::exp(-(d - dmin) / f.blend);
    // The dmin term adds exp(0) = 1, so s >= 1 and value <= dmin. Example: two tubes both at d = 0
    // with blend 0.02 give -0.02 ln 2, about -0.014, which swells the fork into a fillet.
    double value = dmin - f.blend * std::log(s);
    return {value, bestBranch, best.along, best.radius, best.axisPoint, best.tangent};
}

double fieldValue(const BranchField& f, Vec3d p) {
    return fieldSample(f, p).value;
}

Vec3d fieldGradient(const BranchField& f, Vec3d p) {
    const double h = 1e-5;
    return v3(fieldValue(f, p + v3(h, 0, 0)) - fieldValue(f, p - v3(h, 0, 0)),
              fieldValue(f, p + v3(0, h, 0)) - fieldValue(f, p - v3(0, h, 0)),
              fieldValue(f, p + v3(0, 0, h)) - fieldValue(f, p - v3(0, 0, h))) *
           (0.5 / h);
}

// Each step moves along the gradient by v / |g|^2. The loop stops after six steps, once |v| <
// 1e-7, or where the gradient vanishes, as it does outside every box where the value is constant.
Vec3d projectToSurface(const BranchField& f, Vec3d p) {
    const double h = 1e-6;
    for (int it = 0; it < 6; ++it) {
        double v = fieldValue(f, p);
        if (std::fabs(v) < 1e-7) break;
        // Forward differences are plenty for Newton steps and save three evaluations.
        Vec3d g = v3(fieldValue(f, p + v3(h, 0, 0)) - v, fieldValue(f, p + v3(0, h, 0)) - v,
                     fieldValue(f, p + v3(0, 0, h)) - v) *
                  (1.0 / h);
        double g2 = dot(g, g);
        if (g2 < 1e-12) break;
        p -= g * (v / g2);
    }
    return p;
}

TriMesh polygoniseField(const BranchField& f, double cell) {
    Vec3d lo = f.gridLo;
    // Nodes are spaced cell apart from gridLo; the two extra nodes put the last layer past the far
    // end of every box, where the value is 1.
    int nx = int((f.gridDim[0] * f.gridCell) / cell) + 2;
    int ny = int((f.gridDim[1] * f.gridCell) / cell) + 2;
    int nz = int((f.gridDim[2] * f.gridCell) / cell) + 2;
    auto node = [&](int x, int y, int z) { return (size_t(z) * ny + y) * nx + x; };
    // sum holds the exponential sum relative to base, the smallest d seen so far at that node;
    // base 1e300 marks a node that no branch has reached.
    std::vector<double> sum(size_t(nx) * ny * nz, 0.0);
    std::vector<double> base(size_t(nx) * ny * nz, 1e300);
    // Per-node smooth union, accumulated branch by branch over each branch's box only. The
    // running minimum keeps the exponentials in range.
    for (size_t i = 0; i < f.branches.size(); ++i) {
        int c0[3], c1[3];
        double l[3] = {f.boxLo[i].x - lo.x, f.boxLo[i].y - lo.y, f.boxLo[i].z - lo.z};
        double h[3] = {f.boxHi[i].x - lo.x, f.boxHi[i].y - lo.y, f.boxHi[i].z - lo.z};
        int dims[3] = {nx, ny, nz};
        for (int k = 0; k < 3; ++k) {
            c0[k] = std::max(0, int(std::ceil(l[k] / cell)));
            c1[k] = std::min(dims[k] - 1, int(std::floor(h[k] / cell)));
        }
        for (int z = c0[2]; z <= c1[2]; ++z)
            for (int y = c0[1]; y <= c1[1]; ++y)
                for (int x = c0[0]; x <= c1[0]; ++x) {
                    Vec3d p = lo + v3(x * cell, y * cell, z * cell);
                    if (!inBox(p, f.boxLo[i], f.boxHi[i])) continue;
                    double d = branchDistance(f.branches[i], p).d;
                    size_t n = node(x, y, z);
                    // A new minimum rescales the old sum to the new base, since exp(-(di -
                    // base)/blend) * exp((d - base)/blend) equals exp(-(di - d)/blend), and the
                    // new branch adds 1.
                    if (d < base[n]) {
                        sum[n] =
                            (base[n] < 1e299 ? sum[n] * std::exp((d - base[n]) / f.blend) : 0.0) +
                            1.0;
                        base[n] = d;
                    } else {
                        sum[n] += std::exp(-(d - base[n]) / f.blend);
                    }
                }
    }
    std::vector<float> value(sum.size());
    for (size_t n = 0; n < sum.size(); ++n)
        value[n] = base[n] > 1e299 ? 1.0f : float(base[n] - f.blend * std::log(sum[n]));

    TriMesh m;
    std::unordered_map<uint64_t, int> edgeVertex;
    // The unordered node pair keys the cache, so neighbouring tetrahedra reuse the vertex on a
    // shared grid edge and the mesh comes out welded.
    auto crossing = [&](size_t a, size_t b) {
        if (a > b) std::swap(a, b);
        uint64_t key = uint64_t(a) * uint64_t(sum.size()) + b;
        auto it = edgeVertex.find(key);
        if (it != edgeVertex.end()) return it->second;
        auto pos = [&](size_t n) {
            int x = int(n % nx), y = int((n / nx) % ny), z = int(n / (size_t(nx) * ny));
            return lo + v3(x * cell, y * cell, z * cell);
        };
        double va = value[a], vb = value[b];
        // va and vb lie on opposite sides of zero, so va - vb is never zero. Linear interpolation
        // places the crossing; for example va = -0.01 and vb = 0.03 give t = 0.25. The clamp keeps
        // vertices off the nodes so triangles do not collapse.
        double t = std::clamp(va / (va - vb), 0.02, 0.98);
        int id = int(m.verts.size());
        m.verts.push_back(lerp(pos(a), pos(b), t));
        edgeVertex.emplace(key, id);
        return id;
    };
    // The winding is flipped where needed so the normal points from the inside corners toward the
    // outside ones.
    auto emit = [&](int a, int b, int c, Vec3d outward) {
        Vec3d n = cross(m.verts[b] - m.verts[a], m.verts[c] - m.verts[a]);
        if (dot(n, outward) < 0) std::swap(b, c);
        m.faces.push_back({a, b, c});
    };
    // Freudenthal split of each cube into six tetrahedra along the main diagonal; the split
    // of shared cube faces agrees between neighbours, so the surface has no cracks.
    static const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                    {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int z = 0; z + 1 < nz; ++z)
        for (int y = 0; y + 1 < ny; ++y)
            for (int x = 0; x + 1 < nx; ++x) {
                // Cubes with all corners on one side hold no surface and are skipped.
                bool anyIn = false, anyOut = false;
                for (int c = 0; c < 8; ++c) {
                    float v = value[node(x + (c & 1), y + ((c >> 1) & 1), z + (c >> 2))];
                    (v < 0 ? anyIn : anyOut) = true;
                }
                if (!anyIn || !anyOut) continue;
                // Each permutation steps one axis at a time from (x, y, z) to the opposite corner,
                // which gives the four nodes of one tetrahedron.
                for (const auto& pm : perms) {
                    size_t t[4];
                    int c[3] = {x, y, z};
                    t[0] = node(c[0], c[1], c[2]);
                    for (int s = 0; s < 3; ++s) {
                        ++c[pm[s]];
                        t[s + 1] = node(c[0], c[1], c[2]);
                    }
                    size_t in[4], out[4];
                    int ni = 0, no = 0;
                    for (size_t v : t)
                        (value[v] < 0 ? in[ni++] : out[no++]) = v;
                    if (ni == 0 || no == 0) continue;
                    auto npos = [&](size_t n) {
                        int px = int(n % nx), py = int((n / nx) % ny),
                            pz = int(n / (size_t(nx) * ny));
                        return lo + v3(px * cell, py * cell, pz * cell);
                    };
                    Vec3d ci{}, co{};
                    for (int k = 0; k < ni; ++k)
                        ci += npos(in[k]) * (1.0 / ni);
                    for (int k = 0; k < no; ++k)
                        co += npos(out[k]) * (1.0 / no);
                    Vec3d outward = co - ci;
                    // One corner set apart from the other three cuts a triangle; two against two
                    // cut a quad.
                    if (ni == 1 || no == 1) {
                        size_t apex = ni == 1 ? in[0] : out[0];
                        size_t* others = ni == 1 ? out : in;
                        emit(crossing(apex, others[0]), crossing(apex, others[1]),
                             crossing(apex, others[2]), outward);
                    } else {
                        // q0 to q3 walk around the quad, each sharing a node with the next, so
                        // splitting along q0-q2 gives two triangles that cover it.
                        int q0 = crossing(in[0], out[0]), q1 = crossing(in[0], out[1]);
                        int q2 = crossing(in[1], out[1]), q3 = crossing(in[1], out[0]);
                        emit(q0, q1, q2, outward);
                        emit(q0, q2, q3, outward);
                    }
                }
            }
    return m;
}
