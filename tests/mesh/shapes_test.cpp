/*
 * Tests the shape builders: the lattice index pattern, and the counts, sample positions, texture
 * coordinates and normals of the sphere, box and grid meshes. inwardTriangles checks the winding
 * from positions alone, by the sign of each triangle's normal against its centroid. ShapesTest is
 * MeshTest, whose SetUp skips without a GL context; the LatticeFaces test needs no context.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "feedback.h"
#include "mesh/shapes.h"
#include "resources/loading.h"
#include "core/math.h"

namespace {

using ShapesTest = MeshTest;

// Every triangle of a shape centred on the origin faces away from the centre: its
// normal points the same way as its centroid. Triangles of (nearly) zero area, such as
// the sphere's pole caps, have no direction and are skipped.
int inwardTriangles(const Mesh* m) {
    // The normal is (a - c) × (b - c) in double. For (1,0,0), (0,1,0), (0,0,1) that is (1,1,1),
    // whose dot with the centroid sum (1,1,1) is 3 > 0, so that triangle counts as outward.
    int inward = 0;
    for (int k = 0; k < m->faceCount; k++) {
        const Vec3& a = m->positions[m->faces[3 * k]];
        const Vec3& b = m->positions[m->faces[3 * k + 1]];
        const Vec3& c = m->positions[m->faces[3 * k + 2]];
        double ux = a.x - c.x, uy = a.y - c.y, uz = a.z - c.z;
        double vx = b.x - c.x, vy = b.y - c.y, vz = b.z - c.z;
        double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        // The cross product's length is twice the triangle's area.
        if (std::sqrt(nx * nx + ny * ny + nz * nz) < 1e-6) continue;
        // The centroid is left as a sum of three points, since only the sign matters; a normal at
        // right angles to it counts as inward.
        inward += nx * (a.x + b.x + c.x) + ny * (a.y + b.y + c.y) + nz * (a.z + b.z + c.z) <= 0;
    }
    return inward;
}

TEST(LatticeFaces, TwoTrianglesPerCellWoundAlike) {
    int32_t faces[4 * 3];
    brixLatticeFaces(faces, 1, 2); // 2 x 3 vertices
    // Vertex rows are 0 to 2 and 3 to 5. Each cell with corners i, i+1, i+3 and i+4 splits into
    // (i, i+3, i+4) and (i, i+4, i+1).
    const int32_t expected[12] = {0, 3, 4, 0, 4, 1, 1, 4, 5, 1, 5, 2};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(faces[i], expected[i]) << i;
}

TEST_F(ShapesTest, Sphere) {
    int before = loadingStep;
    Mesh* m = brixMakeSphere(16, 16, 0);
    EXPECT_EQ(loadingStep, before + 1);
    // 17 × 17 vertices and 2 × 16 × 16 triangles.
    ASSERT_EQ(m->vertexCount, 289);
    ASSERT_EQ(m->faceCount, 512);
    EXPECT_EQ(m->colours, nullptr);
    EXPECT_EQ(m->smoothFaces, nullptr);

    // Rows hold 17 vertices. Index 16 repeats the top pole at u = 1; row 8 is the equator, where
    // column 4 is +x and column 8 is -z; index 288 is the bottom pole's last copy.
    struct Case {
        int index;
        Vec3 position;
        float u, v;
    } cases[] = {{0, {0, 1, 0}, 0, 0},
                 {16, {0, 1, 0}, 1, 0},
                 {8 * 17 + 0, {0, 0, 1}, 0, 0.5f},
                 {8 * 17 + 4, {1, 0, 0}, 0.25f, 0.5f},
                 {8 * 17 + 8, {0, 0, -1}, 0.5f, 0.5f},
                 {288, {0, -1, 0}, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const Vec3& p = m->positions[c.index];
        EXPECT_NEAR(p.x, c.position.x, 1e-6f);
        EXPECT_NEAR(p.y, c.position.y, 1e-6f);
        EXPECT_NEAR(p.z, c.position.z, 1e-6f);
        EXPECT_EQ(m->texCoords[c.index].x, c.u);
        EXPECT_EQ(m->texCoords[c.index].y, c.v);
        EXPECT_EQ(m->texCoords[c.index].z, 0.0f);
    }
    EXPECT_EQ(inwardTriangles(m), 0);

    // Away from the poles the smooth normal is the outward radius (to the faceting).
    int bad = 0;
    // Vertices 17 to 271 are rows 1 to 15, leaving out the pole rows. Positions are unit length,
    // so the dot product is the cosine between radius and normal.
    for (int v = 17; v < 272; v++) {
        const Vec3& p = m->positions[v];
        const Vec3& n = m->normals[v];
        bad += !(p.x * n.x + p.y * n.y + p.z * n.z > 0.98f);
    }
    EXPECT_EQ(bad, 0);
    // The poles' zero-area triangles leave no NaN behind.
    for (int v = 0; v < 289; v++) {
        const Vec3& n = m->normals[v];
        ASSERT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f) << v;
    }
}

TEST_F(ShapesTest, Box) {
    for (float half : {1.0f, 0.5f}) {
        SCOPED_TRACE(half);
        Mesh* m = brixMakeBox(half, 0);
        // Six faces, each of four vertices and two triangles.
        ASSERT_EQ(m->vertexCount, 24);
        ASSERT_EQ(m->faceCount, 12);
        for (int v = 0; v < 24; v++) {
            const Vec3& p = m->positions[v];
            for (float c : {p.x, p.y, p.z})
                EXPECT_EQ(std::fabs(c), half) << v;
            // Each face's four vertices run through the texture's corners in this order.
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            EXPECT_EQ(m->texCoords[v].x, uv[v % 4][0]) << v;
            EXPECT_EQ(m->texCoords[v].y, uv[v % 4][1]) << v;
        }
        EXPECT_EQ(inwardTriangles(m), 0);
        // Faces share no vertices, so each smooth normal is its face's axis.
        const Vec3 axes[6] = {{0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}};
        for (int v = 0; v < 24; v++) {
            const Vec3& n = m->normals[v];
            const Vec3& a = axes[v / 4];
            EXPECT_EQ(n.x, a.x) << v;
            EXPECT_EQ(n.y, a.y) << v;
            EXPECT_EQ(n.z, a.z) << v;
        }
    }
}

TEST_F(ShapesTest, Grid) {
    // The expected bounds fit min = -(n / 2 + 0.5) · spacing, with n / 2 in integers, and max =
    // min + n · spacing. 8 columns of 20 give -90 and 70, 3 columns of 1 give -1.5 and 1.5, and 2
    // rows of 2 give -3 and 1.
    struct Case {
        int columns, rows;
        Vec3 spacing;
        float minX, maxX, minZ, maxZ;
    } cases[] = {
        {8, 8, {20, 20, 20}, -90, 70, -90, 70}, // half a cell more on the negative side
        {3, 2, {1, 5, 2}, -1.5f, 1.5f, -3, 1},  // 3 / 2 truncates to 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        Mesh* m = brixMakeGrid(c.columns, c.rows, c.spacing, 0);
        // There is one vertex more than cells each way, and two triangles per cell.
        ASSERT_EQ(m->vertexCount, (c.rows + 1) * (c.columns + 1));
        ASSERT_EQ(m->faceCount, 2 * c.rows * c.columns);
        float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f, maxU = 0, maxV = 0;
        for (int v = 0; v < m->vertexCount; v++) {
            const Vec3& p = m->positions[v];
            EXPECT_EQ(p.y, 0.0f);
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
            maxU = std::max(maxU, m->texCoords[v].x), maxV = std::max(maxV, m->texCoords[v].y);
            EXPECT_EQ(m->normals[v].x, 0.0f);
            EXPECT_EQ(m->normals[v].y, 1.0f);
            EXPECT_EQ(m->normals[v].z, 0.0f);
        }
        EXPECT_EQ(minX, c.minX);
        EXPECT_EQ(maxX, c.maxX);
        EXPECT_EQ(minZ, c.minZ);
        EXPECT_EQ(maxZ, c.maxZ);
        EXPECT_EQ(maxU, (float)c.columns) << "the texture repeats once per cell";
        EXPECT_EQ(maxV, (float)c.rows);
        // Vertex (row i, column k) is i * (columns + 1) + k, row-major.
        const Vec3& p = m->positions[1 * (c.columns + 1) + 2];
        EXPECT_EQ(p.x, c.minX + 2 * c.spacing.x);
        EXPECT_EQ(p.z, c.minZ + 1 * c.spacing.z);
    }
}

} // namespace
