#include "cube_lattice.h"

#include <map>
#include <tuple>

namespace {

struct BoxFace {
    int fixedAxis; // 0 x, 1 y, 2 z
    int fixedAt;   // 0 or the box size on that axis
    int axisA, axisB;
};

} // namespace

ModelBuilder buildCubeLattice(const CubeLayout& L, const std::function<Vec3d(Vec3d)>& place) {
    ModelBuilder b;
    const int n[3] = {L.quadsX, L.quadsY, L.quadsZ};
    std::map<std::tuple<int, int, int>, int> points;
    auto point = [&](int x, int y, int z) {
        auto key = std::make_tuple(x, y, z);
        auto it = points.find(key);
        if (it != points.end()) return it->second;
        Vec3d c{2.0 * x / n[0] - 1, 2.0 * y / n[1] - 1, 2.0 * z / n[2] - 1};
        int id = addPoint(b, place(c));
        points.emplace(key, id);
        return id;
    };

    // Each face: the two in-plane axes, chosen so that A x B points out of the box.
    const BoxFace faces[6] = {
        {0, 1, 1, 2}, // +x: y, z
        {0, 0, 2, 1}, // -x: z, y
        {1, 1, 2, 0}, // +y: z, x
        {1, 0, 0, 2}, // -y: x, z
        {2, 1, 0, 1}, // +z: x, y
        {2, 0, 1, 0}, // -z: y, x
    };
    // Atlas rows: the two x faces, the two y faces, the two z faces, each face turned so
    // that rows are equally wide. This needs the y and z sizes to be equal.
    struct Placement {
        int cellX, cellY;
        bool transpose; // tile A index runs across instead of down
    };
    const int T = L.tile;
    const int tx = n[0] / T, ty = n[1] / T, tz = n[2] / T;
    const Placement place6[6] = {
        {0, 0, false},       // +x: z across, y down
        {tz, 0, false},      // -x
        {0, ty, true},       // +y: z across, x down
        {tz, ty, false},     // -y
        {0, ty + tx, false}, // +z: y across, x down
        {ty, ty + tx, true}, // -z
    };
    const int cellsX = 2 * tz;
    const int cellsY = ty + 2 * tx;

    for (int f = 0; f < 6; ++f) {
        const BoxFace& F = faces[f];
        int na = n[F.axisA], nb = n[F.axisB];
        auto corner = [&](int a, int bq) {
            int c[3];
            c[F.fixedAxis] = F.fixedAt ? n[F.fixedAxis] : 0;
            c[F.axisA] = a;
            c[F.axisB] = bq;
            return point(c[0], c[1], c[2]);
        };
        for (int qb = 0; qb < nb; ++qb)
            for (int qa = 0; qa < na; ++qa) {
                int tileA = qa / T, tileB = qb / T;
                int64_t key = (static_cast<int64_t>(f) * 1000 + tileA) * 1000 + tileB;
                // The tile's cell in the atlas.
                int cx, cy;
                if (!place6[f].transpose) {
                    cx = place6[f].cellX + tileB;
                    cy = place6[f].cellY + tileA;
                } else {
                    cx = place6[f].cellX + tileA;
                    cy = place6[f].cellY + tileB;
                }
                auto vertex = [&](int a, int bq) {
                    double la = static_cast<double>(a - tileA * T) / T;
                    double lb = static_cast<double>(bq - tileB * T) / T;
                    double s = place6[f].transpose ? la : lb;
                    double t = place6[f].transpose ? lb : la;
                    double u = (cx + L.gutter + s * (1 - 2 * L.gutter)) / cellsX;
                    double v = (cy + L.gutter + t * (1 - 2 * L.gutter)) / cellsY;
                    return addCopy(b, corner(a, bq), key, u, v);
                };
                int v00 = vertex(qa, qb), v10 = vertex(qa + 1, qb);
                int v11 = vertex(qa + 1, qb + 1), v01 = vertex(qa, qb + 1);
                // A x B points outwards on every face, so (a, b) corners run counter-
                // clockwise seen from outside.
                if ((qa + qb) & 1) {
                    addTriangle(b, v00, v10, v11);
                    addTriangle(b, v00, v11, v01);
                } else {
                    addTriangle(b, v00, v10, v01);
                    addTriangle(b, v10, v11, v01);
                }
            }
    }
    return b;
}
