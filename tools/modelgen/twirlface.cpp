// meshModel2: a face as an open mask, its middle turned in a twirl about the nose. The
// scene turns it 180 degrees about z, so in model space its up is -y (and x is flipped);
// it looks down -z towards the camera and is about 0.6 across.
//
// The mask is a height field over a square lattice clipped to an egg-shaped outline, and
// the texture is that lattice cut into tiles, each its own chart with a gutter around it.
// The counts the show expects give the mask 88 fewer canonical vertices than half its
// triangles, which no single open sheet has (an open sheet has more); so a few hundred of
// the flattest quads carry both of their diagonals, four triangles on the same corners.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "common.h"
#include "head.h"
#include "skin.h"

namespace {

const int kVertices = 32400, kFaces = 51200, kSeams = 6888;
const int kCanonical = kVertices - kSeams;

const double kScale = 1.35;    // head units to model units
const double kSpacing = 0.004; // lattice step in model units
const double kTwirlCentreY = -0.085, kTwirlRadius = 0.4, kTwirlTurn = 1.1;

// Upright frame: +y up, face to -z, model units. The model frame turns it about z.
Vec3d toModel(Vec3d p) {
    return Vec3d{-p.x, -p.y, p.z};
}

const double kWrittenScale = 1.4;

double twirlAngle(double r) {
    if (r >= kTwirlRadius) return 0;
    double t = 1 - r / kTwirlRadius;
    return kTwirlTurn * t * t;
}
Vec3d twirl(Vec3d p, double sign) {
    double dx = p.x, dy = p.y - kTwirlCentreY;
    double a = sign * twirlAngle(std::sqrt(dx * dx + dy * dy));
    double c = std::cos(a), s = std::sin(a);
    return Vec3d{c * dx - s * dy, s * dx + c * dy + kTwirlCentreY, p.z};
}

struct Lattice {
    int columns, rows;        // quads
    double x0, y0;            // vertex (0, 0): left, top
    std::vector<char> inside; // per quad
    Vec3d vertexXY(int i, int j) const { return Vec3d{x0 + i * kSpacing, y0 - j * kSpacing, 0}; }
    bool has(int i, int j) const {
        return i >= 0 && j >= 0 && i < columns && j < rows && inside[j * columns + i];
    }
};

// Egg outline: broad forehead, narrow chin.
bool insideEgg(double x, double y, double size) {
    const double yc = -0.07, a = 0.3 * size, b = 0.46 * size;
    double t = (y - yc) / b;
    if (std::fabs(t) >= 1) return false;
    double half = a * std::sqrt(1 - t * t) * (1 + 0.16 * t);
    return std::fabs(x) < half;
}

int usedVertices(const Lattice& L) {
    std::vector<char> used((L.columns + 1) * (L.rows + 1), 0);
    int n = 0;
    for (int j = 0; j < L.rows; ++j)
        for (int i = 0; i < L.columns; ++i)
            if (L.has(i, j))
                for (int c = 0; c < 4; ++c) {
                    int v = (j + c / 2) * (L.columns + 1) + i + c % 2;
                    if (!used[v]) used[v] = 1, ++n;
                }
    return n;
}

int quadCount(const Lattice& L) {
    return static_cast<int>(std::count(L.inside.begin(), L.inside.end(), 1));
}

// The outline grown quad by quad (filling notches first) until the lattice has exactly the
// wanted number of vertices.
bool fitOutline(Lattice& L) {
    double lo = 0.8, hi = 1.2;
    auto fill = [&](double size) {
        for (int j = 0; j < L.rows; ++j)
            for (int i = 0; i < L.columns; ++i) {
                Vec3d c = L.vertexXY(i, j) + Vec3d{0.5 * kSpacing, -0.5 * kSpacing, 0};
                L.inside[j * L.columns + i] = insideEgg(c.x, c.y, size);
            }
    };
    for (int it = 0; it < 40; ++it) {
        double mid = 0.5 * (lo + hi);
        fill(mid);
        if (usedVertices(L) <= kCanonical)
            lo = mid;
        else
            hi = mid;
    }
    fill(lo);
    int deficit = kCanonical - usedVertices(L);
    std::vector<char> used((L.columns + 1) * (L.rows + 1), 0);
    for (int j = 0; j < L.rows; ++j)
        for (int i = 0; i < L.columns; ++i)
            if (L.has(i, j))
                for (int c = 0; c < 4; ++c)
                    used[(j + c / 2) * (L.columns + 1) + i + c % 2] = 1;
    int sweep = 0;
    while (deficit > 0 && sweep < 1000) {
        ++sweep;
        bool added = false;
        for (int want = 1; want <= 2 && !added; ++want) {
            if (want > deficit) break;
            for (int j = 0; j < L.rows && !added; ++j)
                for (int i = 0; i < L.columns && !added; ++i) {
                    if (L.has(i, j)) continue;
                    if (!L.has(i - 1, j) && !L.has(i + 1, j) && !L.has(i, j - 1) &&
                        !L.has(i, j + 1))
                        continue;
                    int gain = 0;
                    for (int c = 0; c < 4; ++c)
                        gain += !used[(j + c / 2) * (L.columns + 1) + i + c % 2];
                    if (gain != want) continue;
                    L.inside[j * L.columns + i] = 1;
                    for (int c = 0; c < 4; ++c)
                        used[(j + c / 2) * (L.columns + 1) + i + c % 2] = 1;
                    deficit -= gain;
                    added = true;
                }
        }
        if (!added) break;
    }
    return deficit == 0;
}

// Tile cuts along lattice lines: a vertex gets one copy per tile around it.
struct Cuts {
    std::vector<char> column, row; // a cut runs along vertex column i / row j
};

void cellOf(const Cuts& c, int i, int j, int* cx, int* cy) {
    int x = 0, y = 0;
    for (int k = 1; k <= i; ++k)
        x += c.column[k];
    for (int k = 1; k <= j; ++k)
        y += c.row[k];
    *cx = x;
    *cy = y;
}

int seamCount(const Lattice& L, const Cuts& c) {
    std::vector<int> cellX(L.columns), cellY(L.rows);
    for (int i = 0, x = 0; i < L.columns; ++i)
        cellX[i] = x += (i > 0 && c.column[i]);
    for (int j = 0, y = 0; j < L.rows; ++j)
        cellY[j] = y += (j > 0 && c.row[j]);
    int seams = 0;
    for (int j = 0; j <= L.rows; ++j)
        for (int i = 0; i <= L.columns; ++i) {
            // Distinct cells among the (up to four) quads around the vertex.
            int cells[4], n = 0;
            for (int q = 0; q < 4; ++q) {
                int qi = i - 1 + q % 2, qj = j - 1 + q / 2;
                if (!L.has(qi, qj)) continue;
                int id = cellY[qj] * 10000 + cellX[qi];
                bool seen = false;
                for (int k = 0; k < n; ++k)
                    seen |= cells[k] == id;
                if (!seen) cells[n++] = id;
            }
            if (n > 1) seams += n - 1;
        }
    return seams;
}

// Regular tiles, then one extra or one fewer cut line where that lands exactly on the
// wanted number of duplicates.
bool fitCuts(const Lattice& L, Cuts& best) {
    for (int tile = 8; tile <= 10; ++tile)
        for (int offset = 0; offset < tile; ++offset) {
            Cuts c;
            c.column.assign(L.columns + 1, 0);
            c.row.assign(L.rows + 1, 0);
            for (int i = offset + tile; i < L.columns; i += tile)
                c.column[i] = 1;
            for (int j = offset + tile; j < L.rows; j += tile)
                c.row[j] = 1;
            int base = seamCount(L, c);
            if (base == kSeams) {
                best = c;
                return true;
            }
            for (int axis = 0; axis < 2; ++axis) {
                std::vector<char>& lines = axis ? c.row : c.column;
                for (size_t k = 1; k + 1 < lines.size(); ++k) {
                    lines[k] ^= 1;
                    if (seamCount(L, c) == kSeams) {
                        best = c;
                        return true;
                    }
                    lines[k] ^= 1;
                }
            }
        }
    return false;
}

} // namespace

bool makeTwirlface(const Outputs& out) {
    HeadShape shape;
    shape.eyeSquint = 1; // a mask's calm, closed eyes
    shape.lipFullness = 1.1;
    Expression expr;
    expr.eyes = 0.6;
    expr.forehead = 0.4;
    // Upright, twirled, in model units.
    Field face = [&](Vec3d p) { return kScale * headDistance(shape, twirl(p, -1) / kScale); };
    Field plain = [&](Vec3d p) { return kScale * headDistance(shape, p / kScale); };
    Field relief = [&](Vec3d p) { return kScale * skinRelief(shape, expr, twirl(p, -1) / kScale); };

    Lattice L;
    L.columns = 170;
    L.rows = 260;
    L.x0 = -0.5 * L.columns * kSpacing;
    L.y0 = 0.5 * L.rows * kSpacing - 0.07;
    L.inside.assign(L.columns * L.rows, 0);
    if (!fitOutline(L)) {
        std::fprintf(stderr, "meshModel2: outline does not reach %d vertices\n", kCanonical);
        return false;
    }
    int doubled = kFaces / 2 - quadCount(L);
    Cuts cuts;
    if (doubled < 0 || !fitCuts(L, cuts)) {
        std::fprintf(stderr, "meshModel2: no tiling gives %d duplicates\n", kSeams);
        return false;
    }

    // The face's front surface along +z, then twirled.
    std::vector<Vec3d> surface((L.columns + 1) * (L.rows + 1));
    std::vector<char> needed(surface.size(), 0);
    for (int j = 0; j < L.rows; ++j)
        for (int i = 0; i < L.columns; ++i)
            if (L.has(i, j))
                for (int c = 0; c < 4; ++c)
                    needed[(j + c / 2) * (L.columns + 1) + i + c % 2] = 1;
    // Rim vertices are smoothed along the outline so the mask's edge is a curve rather
    // than the lattice's staircase.
    const int W = L.columns + 1;
    std::vector<Vec3d> flat(surface.size());
    std::vector<std::vector<int>> rim(surface.size());
    for (int j = 0; j <= L.rows; ++j)
        for (int i = 0; i <= L.columns; ++i)
            flat[j * W + i] = L.vertexXY(i, j);
    for (int j = 0; j <= L.rows; ++j)
        for (int i = 0; i <= L.columns; ++i) {
            // A lattice edge is on the rim when exactly one of its two quads is inside.
            if (i < L.columns && L.has(i, j - 1) != L.has(i, j)) {
                rim[j * W + i].push_back(j * W + i + 1);
                rim[j * W + i + 1].push_back(j * W + i);
            }
            if (j < L.rows && L.has(i - 1, j) != L.has(i, j)) {
                rim[j * W + i].push_back((j + 1) * W + i);
                rim[(j + 1) * W + i].push_back(j * W + i);
            }
        }
    // A quad stays sound while all four of its possible triangles keep a fair area
    // facing the same way.
    auto quadSound = [&](int i, int j) {
        if (!L.has(i, j)) return true;
        Vec3d a = flat[j * W + i], bb = flat[j * W + i + 1], c = flat[(j + 1) * W + i + 1],
              d = flat[(j + 1) * W + i];
        const double least = -0.15 * kSpacing * kSpacing;
        return cross(bb - a, c - a).z < least && cross(c - a, d - a).z < least &&
               cross(bb - a, d - a).z < least && cross(c - bb, d - bb).z < least;
    };
    for (int it = 0; it < 12; ++it)
        for (int j = 0; j <= L.rows; ++j)
            for (int i = 0; i <= L.columns; ++i) {
                int v = j * W + i;
                if (rim[v].size() != 2) continue;
                Vec3d old = flat[v];
                flat[v] = old * 0.5 + (flat[rim[v][0]] + flat[rim[v][1]]) * 0.25;
                if (!quadSound(i - 1, j - 1) || !quadSound(i, j - 1) || !quadSound(i - 1, j) ||
                    !quadSound(i, j))
                    flat[v] = old;
            }
    for (size_t v = 0; v < surface.size(); ++v) {
        if (!needed[v]) continue;
        Vec3d p = flat[v];
        double z = -1;
        for (int step = 0; step < 400; ++step) {
            double d = plain(Vec3d{p.x, p.y, z});
            if (d < 1e-6) break;
            z += std::max(d * 0.9, 1e-5);
        }
        surface[v] = twirl(Vec3d{p.x, p.y, z}, 1);
    }

    // Quads carrying both diagonals: the flattest ones.
    std::vector<std::pair<double, int>> flatness;
    for (int j = 0; j < L.rows; ++j)
        for (int i = 0; i < L.columns; ++i) {
            if (!L.has(i, j)) continue;
            int v = j * (L.columns + 1) + i;
            Vec3d a = surface[v], b = surface[v + 1], c = surface[v + L.columns + 2],
                  d = surface[v + L.columns + 1];
            // Distance between the two diagonals' midpoints measures the twist of a quad.
            flatness.push_back({length((a + c) - (b + d)), j * L.columns + i});
        }
    std::stable_sort(flatness.begin(), flatness.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<char> both(L.columns * L.rows, 0);
    for (int k = 0; k < doubled; ++k)
        both[flatness[k].second] = 1;

    // Atlas: the lattice laid flat, tiles pulled apart by a gutter of `gap` quads.
    int tilesX = 1, tilesY = 1;
    for (int i = 1; i < L.columns; ++i)
        tilesX += cuts.column[i];
    for (int j = 1; j < L.rows; ++j)
        tilesY += cuts.row[j];
    const double gap = 1.0;
    double spanX = L.columns + gap * (tilesX + 1), spanY = L.rows + gap * (tilesY + 1);
    double span = std::max(spanX, spanY);

    ModelBuilder b;
    std::vector<int> point(surface.size(), -1);
    for (size_t v = 0; v < surface.size(); ++v)
        if (needed[v]) point[v] = addPoint(b, surface[v]);
    for (int j = 0; j < L.rows; ++j)
        for (int i = 0; i < L.columns; ++i) {
            if (!L.has(i, j)) continue;
            int cx, cy;
            cellOf(cuts, i, j, &cx, &cy);
            auto vertex = [&](int vi, int vj) {
                int v = vj * (L.columns + 1) + vi;
                double u = (vi + gap * (cx + 1) + 0.5 * (span - spanX)) / span;
                double t = (vj + gap * (cy + 1) + 0.5 * (span - spanY)) / span;
                return addCopy(b, point[v], cy * 10000 + cx, u, t);
            };
            int a = vertex(i, j), bb = vertex(i + 1, j), c = vertex(i + 1, j + 1),
                d = vertex(i, j + 1);
            // Columns run along +x and rows along -y: (a, b, c) has its normal along -z,
            // towards the camera.
            bool slant = (i + j) & 1;
            if (slant || both[j * L.columns + i]) {
                addTriangle(b, a, bb, c);
                addTriangle(b, a, c, d);
            }
            if (!slant || both[j * L.columns + i]) {
                addTriangle(b, a, bb, d);
                addTriangle(b, bb, c, d);
            }
        }
    Model m = finishModel(b);
    // The mask hangs at the origin: its depth is centred on z = 0.
    double zLow = 1e9, zHigh = -1e9;
    for (const Vec3d& p : m.positions)
        zLow = std::min(zLow, p.z), zHigh = std::max(zHigh, p.z);
    const double zShift = -0.5 * (zLow + zHigh);
    for (Vec3d& p : m.positions)
        p = toModel(p + Vec3d{0, 0, zShift});
    // A height field seen from the camera: every triangle must face -z, or the rim
    // smoothing folded one over.
    for (size_t f = 0; f < m.faces.size(); f += 3) {
        Vec3d a = m.positions[m.faces[f]], bb = m.positions[m.faces[f + 1]],
              c = m.positions[m.faces[f + 2]];
        if (cross(bb - a, c - a).z >= 0) {
            std::fprintf(stderr, "meshModel2: face %zu is folded\n", f / 3);
            return false;
        }
    }
    // Written 1.4 times as large as it is shaped (the map is baked on the shaped mask): the
    // camera stands 1 to 2 units off in fog that ends at 1.5, so a larger face comes out
    // of the fog further and fills more of the picture.
    Model written = m;
    for (Vec3d& p : written.positions)
        p = p * kWrittenScale;
    if (!finishAndWrite(written, ModelTarget{"meshModel2", kVertices, kFaces, kSeams, false},
                        out.model))
        return false;

    Image normals = makeImage(1024, 1024);
    bakeModel(m, normals, [&](const TexelSite& s) {
        Vec3d p = toModel(s.position) - Vec3d{0, 0, zShift};
        // Lengthened normals: the face sits on dark noise, so it needs all the light.
        return encodeNormal(toModel(detailedNormal(face, relief, p)), 1.6);
    });
    return saveMap(normals, out.normals, out.preview, 95);
}
