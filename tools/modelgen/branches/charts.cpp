/*
 * Lays out texture coordinates for a branch mesh in which each face belongs either to a tube
 * chart, unrolled around one branch axis, or to a planar chart. makeTubeFrames must run first,
 * because tube coordinates read its per-point normals. chooseSeams and tuneVertexCount then edit
 * seamAngle and faceChart in place, calling faceChartCorners again after each edit. packCharts
 * finally maps the resulting corners into the atlas. Each corner carries a key, twice its chart
 * index plus one on the far side of a tube seam, and a vertex needs one output copy for each
 * distinct key among its corners.
 */
#include "charts.h"

#include <algorithm>
#include <cstdio>
#include <map>

// Each normal is the previous one with its part along the local tangent removed and then
// renormalised, so the frame is carried along the axis instead of being rebuilt at each point. A
// single-point branch uses tangent (0, 1, 0).
TubeFrames makeTubeFrames(const BranchField& f) {
    TubeFrames tf;
    tf.field = &f;
    for (const Branch& b : f.branches) {
        std::vector<Vec3d> n(b.points.size());
        Vec3d t0 =
            b.points.size() > 1 ? normalizeByInverse(b.points[1] - b.points[0]) : v3(0, 1, 0);
        Vec3d cur = perpendicular(t0);
        for (size_t i = 0; i < b.points.size(); ++i) {
            Vec3d t;
            // End points use their one segment; interior points use the chord from the previous
            // point to the next.
            if (b.points.size() == 1)
                t = t0;
            else if (i == 0)
                t = t0;
            else if (i + 1 == b.points.size())
                t = normalizeByInverse(b.points[i] - b.points[i - 1]);
            else
                t = normalizeByInverse(b.points[i + 1] - b.points[i - 1]);
            cur = normalizeByInverse(cur - t * dot(cur, t));
            n[i] = cur;
        }
        tf.normals.push_back(n);
    }
    return tf;
}

// Uses the segment whose nearest point to p is closest, keeping the earlier segment on ties. The
// normal there is blended between the segment's end normals and then made perpendicular again,
// because a blend of two transported normals need not be; angle 0 points along that normal.
void tubeCoords(const TubeFrames& tf, int branch, Vec3d p, double* angle, double* along,
                double* dist) {
    const Branch& b = tf.field->branches[branch];
    const std::vector<Vec3d>& nrm = tf.normals[branch];
    double best = 1e300, acc = 0;
    Vec3d bc = b.points[0], bt = v3(0, 1, 0), bn = nrm[0];
    double balong = 0;
    for (size_t i = 0; i + 1 < b.points.size(); ++i) {
        Vec3d a = b.points[i], e = b.points[i + 1] - a;
        double t, len = length(e);
        Vec3d c = nearestOnSegment(p, a, e, &t);
        double d = length(p - c);
        if (d < best) {
            best = d;
            bc = c;
            bt = len > 0 ? e * (1 / len) : bt;
            bn = lerp(nrm[i], nrm[i + 1], t);
            balong = acc + t * len;
        }
        acc += len;
    }
    bn = normalizeByInverse(bn - bt * dot(bn, bt));
    Vec3d bb = cross(bt, bn);
    Vec3d r = p - bc;
    *angle = std::atan2(dot(r, bb), dot(r, bn));
    // Beyond the ends, keep going along the axis so caps do not fold onto one line.
    *along = balong + dot(r, bt);
    // Only the part of r across the axis counts toward the distance.
    Vec3d radial = r - bt * dot(r, bt);
    *dist = length(radial);
}

// axisV = n x axisU makes (axisU, axisV, n) a right-handed frame.
ChartParam planarChart(Vec3d origin, Vec3d normal) {
    ChartParam c;
    c.kind = ChartParam::Planar;
    c.origin = origin;
    Vec3d n = normalizeByInverse(normal);
    c.axisU = perpendicular(n);
    c.axisV = cross(n, c.axisU);
    return c;
}

FaceUV faceChartCorners(const TriMesh& m, const ChartLayout& c, const TubeFrames& tf, int face) {
    int ci = c.faceChart[face];
    const ChartParam& cp = c.charts[ci];
    const Tri& t = m.faces[face];
    FaceUV out;
    if (cp.kind == ChartParam::Planar) {
        for (int k = 0; k < 3; ++k) {
            Vec3d d = m.verts[t[k]] - cp.origin;
            out[k] = {ci * 2, dot(d, cp.axisU), dot(d, cp.axisV)};
        }
        return out;
    }
    double ang[3], al[3], di[3];
    for (int k = 0; k < 3; ++k) {
        tubeCoords(tf, cp.branch, m.verts[t[k]], &ang[k], &al[k], &di[k]);
        // Angles are made relative to the seam and wrapped into (-pi, pi], so the cut lies at
        // +-pi.
        ang[k] -= cp.seamAngle;
        if (ang[k] <= -kPi) ang[k] += 2 * kPi;
        if (ang[k] > kPi) ang[k] -= 2 * kPi;
    }
    double lo = std::min({ang[0], ang[1], ang[2]}), hi = std::max({ang[0], ang[1], ang[2]});
    // A span over pi means the face crosses the cut. Example: angles 3.0, 3.1 and -3.0 span 6.1,
    // so -3.0 becomes 3.28 with the odd key, which splits that vertex from its copy on faces that
    // stay at -3.0.
    bool wrap = hi - lo > kPi;
    // Unrolled at each vertex's own distance from the axis: tube walls keep their size and
    // caps close in to a point instead of folding over the wall in texture space.
    for (int k = 0; k < 3; ++k) {
        bool shift = wrap && ang[k] < 0;
        double a = ang[k] + (shift ? 2 * kPi : 0);
        out[k] = {ci * 2 + (shift ? 1 : 0), a * di[k], al[k]};
    }
    return out;
}

std::vector<FaceUV> chartCorners(const TriMesh& m, const ChartLayout& c, const TubeFrames& tf) {
    std::vector<FaceUV> out(m.faces.size());
    for (size_t f = 0; f < m.faces.size(); ++f)
        out[f] = faceChartCorners(m, c, tf, int(f));
    return out;
}

// Tries 24 cuts 15 degrees apart, starting at -pi, and keeps the first one with the fewest
// distinct (vertex, key) pairs over the chart's faces. seamAngle is written into the layout during
// the search because faceChartCorners reads it from there.
void chooseSeams(const TriMesh& m, ChartLayout& c, const TubeFrames& tf) {
    std::vector<std::vector<int>> facesOf(c.charts.size());
    for (size_t f = 0; f < m.faces.size(); ++f)
        facesOf[c.faceChart[f]].push_back(int(f));
    for (size_t ci = 0; ci < c.charts.size(); ++ci) {
        if (c.charts[ci].kind != ChartParam::Tube) continue;
        double bestAngle = 0;
        size_t best = ~size_t(0);
        for (int step = 0; step < 24; ++step) {
            c.charts[ci].seamAngle = -kPi + 2 * kPi * step / 24;
            std::vector<std::pair<int, int>> keys; // (vertex, key)
            for (int f : facesOf[ci]) {
                FaceUV uv = faceChartCorners(m, c, tf, f);
                for (int k = 0; k < 3; ++k)
                    keys.push_back({m.faces[f][k], uv[k].key});
            }
            std::sort(keys.begin(), keys.end());
            size_t n = size_t(std::unique(keys.begin(), keys.end()) - keys.begin());
            if (n < best) {
                best = n;
                bestAngle = c.charts[ci].seamAngle;
            }
        }
        c.charts[ci].seamAngle = bestAngle;
    }
}

namespace {

// Counts the distinct keys at vertex v, which is the number of copies it needs; beyond 64 distinct
// keys the count stays at 64.
int copiesAt(int v, const std::vector<std::vector<std::pair<int, int>>>& vc,
             const std::vector<FaceUV>& corners) {
    int keys[64];
    int n = 0;
    for (auto& fc : vc[v]) {
        int k = corners[fc.first][fc.second].key;
        bool seen = false;
        for (int i = 0; i < n; ++i)
            seen = seen || keys[i] == k;
        if (!seen && n < 64) keys[n++] = k;
    }
    return n;
}

} // namespace

bool tuneVertexCount(const TriMesh& m, ChartLayout& c, const TubeFrames& tf, int targetVertices,
                     bool ownCharts) {
    std::vector<FaceUV> corners = chartCorners(m, c, tf);
    std::vector<std::vector<std::pair<int, int>>> vc(m.verts.size());
    for (size_t f = 0; f < m.faces.size(); ++f)
        for (int k = 0; k < 3; ++k)
            vc[m.faces[f][k]].push_back({int(f), k});
    // Face neighbours across edges.
    std::map<std::pair<int, int>, int> edgeFace;
    // The face across edge k is the face that holds the same edge reversed. at throws
    // std::out_of_range when there is no such face, so the mesh must be closed and consistently
    // wound.
    for (size_t f = 0; f < m.faces.size(); ++f)
        for (int k = 0; k < 3; ++k)
            edgeFace[{m.faces[f][k], m.faces[f][(k + 1) % 3]}] = int(f);
    auto neighbour = [&](int f, int k) {
        return edgeFace.at({m.faces[f][(k + 1) % 3], m.faces[f][k]});
    };
    int total = countOutputVertices(m, corners);
    std::printf("  layout gives %d vertices, want %d\n", total, targetVertices);
    for (int sweep = 0; sweep < 50 && total != targetVertices; ++sweep) {
        bool changed = false;
        for (size_t f = 0; f < m.faces.size() && total != targetVertices; ++f) {
            int need = targetVertices - total;
            // Only the corners of face f change, so the effect of a move can be read from its
            // three vertices alone.
            int before = 0;
            for (int v : m.faces[f])
                before += copiesAt(v, vc, corners);
            int oldChart = c.faceChart[f];
            FaceUV oldUV = corners[f];
            std::vector<int> candidates;
            for (int k = 0; k < 3; ++k) {
                // Faces only move into a neighbour's chart, which shifts an existing boundary; the
                // same chart may be listed twice.
                int g = neighbour(int(f), k);
                if (c.faceChart[g] != oldChart) candidates.push_back(c.faceChart[g]);
            }
            if (ownCharts && need > 0) candidates.push_back(-1);
            int bestChart = -2, bestDelta = 0;
            // Each candidate is applied, measured and undone. A trial chart of its own is pushed
            // so that faceChartCorners can read it, and popped afterwards.
            for (int cand : candidates) {
                if (cand == -1) {
                    Vec3d n = faceNormalRaw(m, m.faces[f]);
                    c.charts.push_back(planarChart(m.verts[m.faces[f][0]], n));
                    c.faceChart[f] = int(c.charts.size()) - 1;
                } else {
                    c.faceChart[f] = cand;
                }
                corners[f] = faceChartCorners(m, c, tf, int(f));
                int after = 0;
                for (int v : m.faces[f])
                    after += copiesAt(v, vc, corners);
                int delta = after - before;
                if (cand == -1) c.charts.pop_back();
                c.faceChart[f] = oldChart;
                corners[f] = oldUV;
                // A move must approach the target without passing it; the largest step wins, and
                // the first one wins on ties. Example: need 2 with deltas 1, 3 and 2 picks 2.
                bool towards =
                    need > 0 ? (delta > 0 && delta <= need) : (delta < 0 && delta >= need);
                if (towards && std::abs(delta) > std::abs(bestDelta)) {
                    bestDelta = delta;
                    bestChart = cand;
                }
            }
            if (bestChart == -2) continue;
            if (bestChart == -1) {
                Vec3d n = faceNormalRaw(m, m.faces[f]);
                c.charts.push_back(planarChart(m.verts[m.faces[f][0]], n));
                bestChart = int(c.charts.size()) - 1;
            }
            c.faceChart[f] = bestChart;
            corners[f] = faceChartCorners(m, c, tf, int(f));
            total += bestDelta;
            changed = true;
        }
        if (!changed) break;
    }
    std::printf("  tuned layout gives %d vertices\n", total);
    // Returns false when the sweeps run out or stall before reaching the target.
    return total == targetVertices;
}

// Charts are indexed by key / 2, so charts must be larger than every chart index in corners.
void packCharts(const TriMesh& m, std::vector<FaceUV>& corners, int charts, int width, int height,
                double padding) {
    struct Box {
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        bool used = false, rotate = false;
        double x = 0, y = 0;
    };
    std::vector<Box> box(charts);
    for (size_t f = 0; f < m.faces.size(); ++f)
        for (const CornerUV& c : corners[f]) {
            Box& b = box[c.key / 2];
            b.used = true;
            b.lo[0] = std::min(b.lo[0], c.u);
            b.lo[1] = std::min(b.lo[1], c.v);
            b.hi[0] = std::max(b.hi[0], c.u);
            b.hi[1] = std::max(b.hi[1], c.v);
        }
    std::vector<int> order;
    for (int i = 0; i < charts; ++i)
        if (box[i].used) {
            // Tall boxes are turned a quarter so that every box lies at least as wide as it is
            // high.
            box[i].rotate = box[i].hi[1] - box[i].lo[1] > box[i].hi[0] - box[i].lo[0];
            order.push_back(i);
        }
    auto w = [&](int i, double s) {
        const Box& b = box[i];
        return (b.rotate ? b.hi[1] - b.lo[1] : b.hi[0] - b.lo[0]) * s + 2 * padding;
    };
    auto h = [&](int i, double s) {
        const Box& b = box[i];
        return (b.rotate ? b.hi[0] - b.lo[0] : b.hi[1] - b.lo[1]) * s + 2 * padding;
    };
    // Ties broken by index make the order independent of sort stability.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        double ha = h(a, 1), hb = h(b, 1);
        return ha != hb ? ha > hb : a < b;
    });
    // Shelf packing; the scale is the largest that fits.
    auto place = [&](double s, bool commit) {
        double x = 0, y = 0, shelf = 0;
        for (int i : order) {
            // Sizes rounded up to whole texels, padding included, keep every box on texel
            // boundaries.
            double bw = std::ceil(w(i, s)), bh = std::ceil(h(i, s));
            if (bw > width) return false;
            if (x + bw > width) {
                x = 0;
                y += shelf;
                shelf = 0;
            }
            if (commit) {
                box[i].x = x;
                box[i].y = y;
            }
            x += bw;
            shelf = std::max(shelf, bh);
        }
        return y + shelf <= height;
    };
    // Bisects the scale geometrically between 1 and 1e5 texels per unit; lo is only ever moved to
    // a scale that fits.
    double lo = 1, hi = 1e5;
    for (int it = 0; it < 60; ++it) {
        double mid = std::sqrt(lo * hi);
        (place(mid, false) ? lo : hi) = mid;
    }
    // The search passes record no positions, so one committing pass runs at the final scale.
    place(lo, true);
    std::printf("  atlas %dx%d: %.1f texels per unit, %zu charts\n", width, height, lo,
                order.size());
    for (size_t f = 0; f < m.faces.size(); ++f)
        for (CornerUV& c : corners[f]) {
            const Box& b = box[c.key / 2];
            double du = c.u - b.lo[0], dv = c.v - b.lo[1];
            // Example: box x = 10, padding 2 and du 0.5 at 100 texels per unit give x = 62, then u
            // = 62 / width; rotated boxes swap du and dv.
            double x = b.x + padding + (b.rotate ? dv : du) * lo;
            double y = b.y + padding + (b.rotate ? du : dv) * lo;
            c.u = x / width;
            c.v = y / height;
        }
}
