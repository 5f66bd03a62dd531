// meshModel4: a hand grown from branches, about 3 tall. Built as seen in its scene: x to the
// right of the picture, y up, z towards the viewer, palm facing the viewer, fingers up,
// wrist and forearm (a twisted bundle of stems ending in roots) below. The scene turns the
// model 180 degrees about z and looks at it from -z, so model space is (x, -y, -z).
// Every triangle has a texture chart of its own: pairs of triangles share a square cell.
#include <algorithm>
#include <cstdio>
#include <map>

#include "bark.h"
#include "charts.h"
#include "models.h"
#include "surface.h"

namespace {

constexpr int kFaces = 32804;
constexpr int kMapSize = 2048;
constexpr int kCell = 15; // texels per cell, two triangles each
constexpr int kBlock = 4; // cells per side of the block that one surface patch fills

Vec3d toModel(Vec3d p) {
    return v3(p.x, -p.y, -p.z);
}

struct HandBuilder {
    BranchField field;
    Rng64 rng{4};

    int add(Branch b) {
        field.branches.push_back(std::move(b));
        return int(field.branches.size()) - 1;
    }

    Branch polyline(std::initializer_list<Vec3d> pts, std::initializer_list<double> radii) {
        Branch b;
        b.points.assign(pts.begin(), pts.end());
        b.radii.assign(radii.begin(), radii.end());
        return b;
    }

    // Resamples a polyline into short segments so that the tube follows it smoothly
    // (Catmull-Rom through the given points).
    Branch smooth(const Branch& in, int perSpan) {
        Branch out;
        size_t n = in.points.size();
        for (size_t i = 0; i + 1 < n; ++i) {
            Vec3d p0 = in.points[i ? i - 1 : 0], p1 = in.points[i], p2 = in.points[i + 1];
            Vec3d p3 = in.points[i + 2 < n ? i + 2 : n - 1];
            for (int s = 0; s < perSpan; ++s) {
                double t = double(s) / perSpan, t2 = t * t, t3 = t2 * t;
                Vec3d p = (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 +
                           (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
                          0.5;
                out.points.push_back(p);
                out.radii.push_back(in.radii[i] + (in.radii[i + 1] - in.radii[i]) * t);
            }
        }
        out.points.push_back(in.points.back());
        out.radii.push_back(in.radii.back());
        return out;
    }

    // Thicker at the joints (every perSpan points), like knuckles or the nodes of a stem.
    static void knobbly(Branch& b, int perSpan, double amount) {
        for (size_t i = 0; i < b.points.size(); ++i) {
            double along = double(i) / perSpan;
            double frac = along - std::floor(along);
            b.radii[i] *= 1.0 + amount * std::exp(-frac * frac * 40) +
                          amount * std::exp(-(1 - frac) * (1 - frac) * 40);
        }
    }

    // A twig out of branch 'parent' at its point index k, if it keeps clear of the rest.
    void twig(int parent, size_t k, Vec3d dir, double len, double r0, bool fork) {
        const Branch& p = field.branches[parent];
        Vec3d at = p.points[std::min(k, p.points.size() - 1)];
        for (int attempt = 0; attempt < 8; ++attempt) {
            Branch b = bentBranch(rng, at, dir, len, r0, r0 * 0.45, 0.18, v3(0, 0.05, 0),
                                  std::max(3, int(len / 0.05)));
            double pr = p.radii[std::min(k, p.radii.size() - 1)];
            if (crowds(field, b, 2 * (pr + r0), 0.04, parent, 0.6 * len)) {
                dir = normalizeByInverse(
                    dir + v3(rng.range(-0.3, 0.3), rng.range(-0.1, 0.3), rng.range(-0.3, 0.3)));
                continue;
            }
            int self = add(b);
            if (fork) {
                Vec3d tip = normalizeByInverse(b.points.back() - b.points[b.points.size() - 2]);
                Vec3d side = rotateAbout(perpendicular(tip), tip, rng.range(0, 2 * kPi));
                twig(self, b.points.size() * 2 / 3, normalizeByInverse(tip + side * 0.9), len * 0.5,
                     r0 * 0.6, false);
            }
            return;
        }
    }

    void build() {
        // Forearm: three stems twisted about each other, fused along their whole length.
        std::vector<int> stems;
        for (int s = 0; s < 3; ++s) {
            Branch b;
            for (int i = 0; i <= 24; ++i) {
                double t = i / 24.0;
                double y = -2.62 + 1.32 * t;
                double a = 2 * kPi * s / 3 + 1.15 * 2 * kPi * t;
                double spread = 0.075 + 0.025 * std::sin(kPi * t);
                Vec3d c = v3(0.03 * std::sin(2.1 * t), y, -0.02 * t);
                b.points.push_back(c + v3(spread * std::cos(a), 0, spread * std::sin(a) * 0.8));
                b.radii.push_back(0.118 - 0.02 * t);
            }
            stems.push_back(add(b));
        }
        // Roots where the forearm ends.
        for (int r = 0; r < 4; ++r) {
            double a = 0.5 + 2 * kPi * r / 4;
            Branch b = bentBranch(rng, v3(0, -2.45, 0), v3(std::cos(a), -0.9, std::sin(a)), 0.42,
                                  0.09, 0.025, 0.1, v3(0, -0.05, 0), 7);
            add(b);
        }
        // Palm: five stems from the wrist fanning out to the knuckles; they overlap
        // enough to fuse into one palm with grooves between them.
        const double knuckleX[4] = {0.28, 0.095, -0.09, -0.27};
        const double knuckleY[4] = {-0.52, -0.47, -0.5, -0.58};
        const double fingerLen[4] = {0.74, 0.84, 0.78, 0.6};
        const double fingerTilt[4] = {0.13, 0.03, -0.08, -0.22};
        std::vector<int> metacarpals;
        for (int f = 0; f < 4; ++f) {
            Branch b = polyline({v3(knuckleX[f] * 0.25, -1.36, 0.0),
                                 v3(knuckleX[f] * 0.7, -0.95, 0.035 - 0.02 * std::fabs(f - 1.5)),
                                 v3(knuckleX[f], knuckleY[f], 0.0)},
                                {0.115, 0.108, 0.095});
            metacarpals.push_back(add(smooth(b, 5)));
        }
        // Fingers: three phalanges each, curling slightly towards the palm side.
        for (int f = 0; f < 4; ++f) {
            Vec3d base = v3(knuckleX[f], knuckleY[f], 0.0);
            Vec3d d = normalizeByInverse(v3(std::sin(fingerTilt[f]), std::cos(fingerTilt[f]), 0));
            double l = fingerLen[f];
            double seg[3] = {0.42 * l, 0.33 * l, 0.25 * l};
            double curl[3] = {0.12, 0.2, 0.22};
            Branch b;
            b.points.push_back(base);
            b.radii.push_back(0.086);
            Vec3d p = base;
            for (int k = 0; k < 3; ++k) {
                d = normalizeByInverse(rotateAbout(d, v3(1, 0, 0), -curl[k]));
                p += d * seg[k];
                b.points.push_back(p);
                // Gnarled: each joint a little off the straight line.
                p += v3(rng.range(-0.02, 0.02), 0, rng.range(-0.015, 0.015));
                b.radii.push_back(0.086 - 0.013 * (k + 1) - (k == 2 ? 0.017 : 0.0));
            }
            Branch s = smooth(b, 6);
            knobbly(s, 6, 0.09);
            add(s);
        }
        // Thumb: out of the palm's lower side, up and towards the viewer.
        Branch thumb = polyline({v3(0.08, -1.3, 0.02), v3(0.36, -1.08, 0.1), v3(0.58, -0.83, 0.15),
                                 v3(0.72, -0.6, 0.16), v3(0.8, -0.4, 0.13)},
                                {0.12, 0.105, 0.085, 0.075, 0.06});
        Branch ts = smooth(thumb, 5);
        knobbly(ts, 5, 0.08);
        add(ts);
        // Twigs sprouting from the outer edges, the forearm and the backs of the fingers.
        int nFingerStart = int(metacarpals.back()) + 1;
        twig(stems[0], 8, normalizeByInverse(v3(-1, 0.6, -0.2)), 0.42, 0.045, true);
        twig(stems[1], 15, normalizeByInverse(v3(1, 0.75, -0.3)), 0.38, 0.04, true);
        twig(stems[2], 4, normalizeByInverse(v3(-0.7, 0.2, -0.8)), 0.3, 0.04, true);
        twig(metacarpals[3], 5, normalizeByInverse(v3(-1, 0.35, -0.35)), 0.3, 0.038, true);
        for (int f = 0; f < 4; ++f) {
            int fb = nFingerStart + f;
            twig(fb, 7, normalizeByInverse(v3(0.15 * (f - 1.5), 0.4, -1)), 0.16, 0.03, false);
        }
        twig(nFingerStart + 1, 14, normalizeByInverse(v3(0.1, 0.6, -1)), 0.13, 0.025, false);
        int thumbIndex = nFingerStart + 4;
        twig(thumbIndex, 12, normalizeByInverse(v3(0.8, 0.2, -0.7)), 0.2, 0.03, false);
        for (Branch& b : field.branches)
            for (Vec3d& p : b.points)
                p = toModel(p);
    }
};

// Index along a 3D Hilbert curve of 2^bits cells per axis (Skilling's transpose method).
uint64_t hilbert3(uint32_t x, uint32_t y, uint32_t z, int bits) {
    uint32_t X[3] = {x, y, z};
    for (uint32_t q = 1u << (bits - 1); q > 1; q >>= 1) {
        uint32_t p = q - 1;
        for (int i = 0; i < 3; ++i) {
            if (X[i] & q) {
                X[0] ^= p;
            } else {
                uint32_t t = (X[0] ^ X[i]) & p;
                X[0] ^= t;
                X[i] ^= t;
            }
        }
    }
    for (int i = 1; i < 3; ++i)
        X[i] ^= X[i - 1];
    uint32_t t = 0;
    for (uint32_t q = 1u << (bits - 1); q > 1; q >>= 1)
        if (X[2] & q) t ^= q - 1;
    for (uint32_t& v : X)
        v ^= t;
    uint64_t d = 0;
    for (int b = bits - 1; b >= 0; --b)
        for (int i = 0; i < 3; ++i)
            d = (d << 1) | ((X[i] >> b) & 1u);
    return d;
}

// Cell (x, y) of step d along a 2D Hilbert curve over n x n cells (n a power of two).
void hilbert2(int n, int d, int* x, int* y) {
    int rx, ry, t = d;
    *x = *y = 0;
    for (int s = 1; s < n; s *= 2) {
        rx = 1 & (t / 2);
        ry = 1 & (t ^ rx);
        if (ry == 0) {
            if (rx == 1) {
                *x = s - 1 - *x;
                *y = s - 1 - *y;
            }
            std::swap(*x, *y);
        }
        *x += s * rx;
        *y += s * ry;
        t /= 4;
    }
}

// Maps face f onto one half of the cell: the lower-left triangle, or the upper-right one.
// The widest angle goes into the right-angled corner.
void placeInCell(const TriMesh& m, int f, std::pair<int, int> cell, bool upper, FaceUV& out) {
    const Tri& t = m.faces[f];
    int r = 0;
    double best = -2;
    for (int k = 0; k < 3; ++k) {
        Vec3d a = normalizeByInverse(m.verts[t[(k + 1) % 3]] - m.verts[t[k]]);
        Vec3d b = normalizeByInverse(m.verts[t[(k + 2) % 3]] - m.verts[t[k]]);
        double ang = std::acos(std::clamp(dot(a, b), -1.0, 1.0));
        if (ang > best) {
            best = ang;
            r = k;
        }
    }
    const double g = 0.75, d = 1.25, s = kCell;
    double px[3], py[3];
    if (!upper) {
        px[0] = g, py[0] = g, px[1] = s - g - d, py[1] = g, px[2] = g, py[2] = s - g - d;
    } else {
        px[0] = s - g, py[0] = s - g, px[1] = g + d, py[1] = s - g, px[2] = s - g, py[2] = g + d;
    }
    for (int k = 0; k < 3; ++k)
        out[(r + k) % 3] = {f, (cell.first * kCell + px[k]) / kMapSize,
                            (cell.second * kCell + py[k]) / kMapSize};
}

// Step index of cell (x, y) along a 2D Hilbert curve over n x n cells.
int hilbert2Index(int n, int x, int y) {
    int d = 0;
    for (int s = n / 2; s > 0; s /= 2) {
        int rx = (x & s) > 0, ry = (y & s) > 0;
        d += s * s * ((3 * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                x = s - 1 - x;
                y = s - 1 - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

// Each face its own chart, two faces to a cell. The engine's mip levels average whole
// blocks of cells, so cells that share a block must face alike: faces are grouped into
// compact patches of one kBlock x kBlock block each, grown over the surface within a
// narrow cone of normals; inside a block the faces follow a 2D Hilbert curve over the patch's
// own plane, and the blocks follow a 2D Hilbert curve through the atlas in the 3D Hilbert
// order of their seeds, so that neighbouring blocks hold neighbouring patches.
std::vector<FaceUV> cellLayout(const TriMesh& m) {
    const size_t nf = m.faces.size();
    std::vector<Vec3d> centre(nf), normal(nf);
    for (size_t f = 0; f < nf; ++f) {
        const Tri& t = m.faces[f];
        centre[f] = (m.verts[t[0]] + m.verts[t[1]] + m.verts[t[2]]) * (1.0 / 3);
        normal[f] = normalizeByInverse(faceNormalRaw(m, t));
    }
    // Seeds in 3D Hilbert order of points pushed out along the normals, so the two sides of
    // a thin finger sort apart.
    Vec3d lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    std::vector<Vec3d> key(nf);
    for (size_t f = 0; f < nf; ++f) {
        key[f] = centre[f] + normal[f] * 0.35;
        lo = {std::min(lo.x, key[f].x), std::min(lo.y, key[f].y), std::min(lo.z, key[f].z)};
        hi = {std::max(hi.x, key[f].x), std::max(hi.y, key[f].y), std::max(hi.z, key[f].z)};
    }
    double scale = 1023.0 / std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    std::vector<std::pair<uint64_t, int>> seedOrder;
    for (size_t f = 0; f < nf; ++f) {
        Vec3d q = (key[f] - lo) * scale;
        seedOrder.push_back({hilbert3(uint32_t(q.x), uint32_t(q.y), uint32_t(q.z), 10), int(f)});
    }
    std::sort(seedOrder.begin(), seedOrder.end());
    std::map<std::pair<int, int>, int> edgeFace;
    for (size_t f = 0; f < nf; ++f)
        for (int k = 0; k < 3; ++k)
            edgeFace[{m.faces[f][k], m.faces[f][(k + 1) % 3]}] = int(f);

    const int blockCells = kBlock * kBlock, blockFaces = 2 * blockCells;
    std::vector<int> patchOf(nf, -1);
    std::vector<std::vector<int>> patches;
    for (auto& so : seedOrder) {
        int seed = so.second;
        if (patchOf[seed] >= 0) continue;
        int id = int(patches.size());
        std::vector<int> members = {seed};
        patchOf[seed] = id;
        for (size_t qi = 0; qi < members.size() && int(members.size()) < blockFaces; ++qi) {
            int f = members[qi];
            for (int k = 0; k < 3 && int(members.size()) < blockFaces; ++k) {
                int g = edgeFace.at({m.faces[f][(k + 1) % 3], m.faces[f][k]});
                if (patchOf[g] >= 0 || dot(normal[g], normal[seed]) < 0.85) continue;
                patchOf[g] = id;
                members.push_back(g);
            }
        }
        patches.push_back(members);
    }

    const int cols = kMapSize / kCell, capacity = cols * cols;
    std::vector<std::pair<int, int>> cells; // in-square steps of the atlas curve
    for (int d = 0; d < 256 * 256; ++d) {
        int x, y;
        hilbert2(256, d, &x, &y);
        if (x < cols && y < cols) cells.push_back({x, y});
    }
    int needed = 0;
    for (auto& members : patches)
        needed += int(members.size() + 1) / 2;
    std::vector<FaceUV> uv(nf);
    int next = 0, blockStart = 0;
    for (auto& members : patches) {
        int cellsHere = int(members.size() + 1) / 2;
        // A patch that does not fit in what is left of the current block starts the next
        // block, while the atlas has room to spare; short patches in a row share blocks.
        int padding = (blockCells - (next - blockStart) % blockCells) % blockCells;
        if (next > blockStart && next - blockStart + cellsHere > blockCells &&
            capacity - next - padding >= needed) {
            next += padding;
            blockStart = next;
        }
        if (next - blockStart >= blockCells) blockStart = next - (next - blockStart) % blockCells;
        // Inside the patch: 2D Hilbert order over its own plane.
        Vec3d n{};
        for (int f : members)
            n += normal[f];
        n = normalizeByInverse(n);
        Vec3d a = perpendicular(n), b = cross(n, a);
        double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300;
        for (int f : members) {
            u0 = std::min(u0, dot(centre[f], a)), u1 = std::max(u1, dot(centre[f], a));
            v0 = std::min(v0, dot(centre[f], b)), v1 = std::max(v1, dot(centre[f], b));
        }
        double ps = 255.0 / std::max({u1 - u0, v1 - v0, 1e-9});
        std::vector<std::pair<int, int>> local;
        for (int f : members)
            local.push_back({hilbert2Index(256, int((dot(centre[f], a) - u0) * ps),
                                           int((dot(centre[f], b) - v0) * ps)),
                             f});
        std::sort(local.begin(), local.end());
        for (size_t i = 0; i < local.size(); ++i) {
            int f = local[i].second;
            placeInCell(m, f, cells[next + int(i / 2)], i % 2 == 1, uv[f]);
        }
        needed -= cellsHere;
        next += cellsHere;
    }
    int partial = 0;
    for (auto& members : patches)
        partial += members.size() < size_t(blockFaces);
    std::printf("treehand: %zu patches (%d short), %d of %d cells used\n", patches.size(), partial,
                next, capacity);
    return uv;
}

} // namespace

bool makeTreehand(const std::string& modelPath, const std::string& mapPath) {
    HandBuilder h;
    h.field.blend = 0.022;
    h.build();
    std::printf("treehand: %zu branches\n", h.field.branches.size());
    h.field.gridCell = 0.1;
    prepareField(h.field);
    SurfaceTarget want{"treehand", kFaces, 0.014, 7};
    TriMesh m = branchSurface(h.field, want);
    if (m.faces.empty()) return false;
    std::vector<FaceUV> uv = cellLayout(m);
    BarkStyle bark;
    bark.across = 38;
    bark.along = 5;
    bark.depth = 0.055;
    bark.cavity = 0.35;
    // The scene sees the hand from 5 units and more in fog that ends at 8, on dark noise:
    // it is written larger than it is grown and brought a unit towards the camera (model
    // -z), about the middle of the hand (model y is the built -y), and its normals are
    // lengthened so that more of its bark takes the full light.
    Placement place;
    place.scale = 1.5;
    place.pivot = toModel(v3(0, -1.15, 0));
    place.offset = toModel(v3(0, 0, 1.0));
    return finishBranchModel("treehand", m, uv, h.field, bark, kMapSize, modelPath, mapPath, place,
                             1.4);
}
