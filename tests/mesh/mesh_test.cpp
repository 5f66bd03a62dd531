/*
 * Tests brixCompileMesh and brixDrawMesh on small hand-made meshes. In the calls below the
 * arguments are faces, positions, texture coordinates, colours, smooth faces and seam pairs, then
 * the vertex, face and seam-pair counts and the flags. Each test checks the Mesh's arrays directly
 * and, through feedbackCorners, what its display list sends. Normals read back through lighting
 * are held to 0.01, while the stored arrays are held to 1e-5.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "feedback.h"
#include "mesh/mesh.h"
#include "render/state.h"
#include "mesh/shapes.h"
#include "render/frame.h"
#include "render/gl.h"
#include "resources/loading.h"
#include "core/math.h"

namespace {

// 1/√2 is each non-zero component of a normal midway between two axes.
const float r2 = (float)(1.0 / std::sqrt(2.0));

void expectVec(const Vec3& a, const Vec3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// An octahedron: 0 top, 1 bottom, 2 +x, 3 +z, 4 -x, 5 -z; vertex 6 is a second +x that the
// two faces of the last segment use, the way a texture seam splits a model.
const Vec3 octPositions[7] = {{0, 1, 0},  {0, -1, 0}, {1, 0, 0}, {0, 0, 1},
                              {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}};
// u runs round the equator from +x at 0 through +z, -x and -z to the second +x at 1, so vertex 6
// differs from vertex 2 only in u.
const Vec3 octTexCoords[7] = {{0.5f, 0, 0},    {0.5f, 1, 0},     {0, 0.5f, 0}, {0.25f, 0.5f, 0},
                              {0.5f, 0.5f, 0}, {0.75f, 0.5f, 0}, {1, 0.5f, 0}};
const int32_t octFaces[8 * 3] = {0, 3, 2, 0, 4, 3, 0, 5, 4, 0, 6, 5,
                                 1, 2, 3, 1, 3, 4, 1, 4, 5, 1, 5, 6};
// These are the same triangles with vertex 6 replaced by 2, so smoothing sees all four faces
// around +x.
const int32_t octSmoothFaces[8 * 3] = {0, 3, 2, 0, 4, 3, 0, 5, 4, 0, 2, 5,
                                       1, 2, 3, 1, 3, 4, 1, 4, 5, 1, 5, 2};
const int32_t octSeamPairs[2] = {6, 2};

TEST_F(MeshTest, SmoothNormalsSplitAtSeamsUnlessSeamPairsJoinThem) {
    // Each compile counts one loading step.
    int before = loadingStep;
    Mesh* split = brixCompileMesh(octFaces, octPositions, octTexCoords, nullptr, nullptr, nullptr,
                                  7, 8, 0, 0);
    EXPECT_EQ(loadingStep, before + 1);
    Mesh* joined = brixCompileMesh(octFaces, octPositions, octTexCoords, nullptr, octSmoothFaces,
                                   octSeamPairs, 7, 8, 1, 0);
    // Kept by pointer, not copied.
    EXPECT_EQ(joined->positions, octPositions);
    EXPECT_EQ(joined->faces, octFaces);
    EXPECT_EQ(joined->seamPairCount, 1);

    // Without the seam information the two +x vertices each see only their own side.
    expectVec(split->normals[2], Vec3{r2, 0, r2});
    // Vertex 6 lies only in faces (0,6,5) and (1,5,6), whose normals are (1,1,-1)/√3 and
    // (1,-1,-1)/√3. Their sum (2,0,-2) normalizes to (r2, 0, -r2).
    expectVec(split->normals[6], Vec3{r2, 0, -r2});
    expectVec(split->normals[0], Vec3{0, 1, 0}); // the top sees all four faces
    // With it, both are the canonical vertex's normal, exactly.
    expectVec(joined->normals[2], Vec3{1, 0, 0});
    EXPECT_EQ(joined->normals[6].x, joined->normals[2].x);
    EXPECT_EQ(joined->normals[6].y, joined->normals[2].y);
    EXPECT_EQ(joined->normals[6].z, joined->normals[2].z);
    const Vec3 expected[6] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    for (int v = 0; v < 6; v++)
        expectVec(joined->normals[v], expected[v]);

    // The display list carries those normals and the coordinates, face by face.
    std::vector<Corner> corners = feedbackCorners(joined);
    // 8 faces with 3 corners each make 24.
    ASSERT_EQ(corners.size(), 24u);
    for (int i = 0; i < 24; i++) {
        SCOPED_TRACE(i);
        int v = octFaces[i];
        expectVec(corners[i].normal, joined->normals[v], 0.01f);
        // The coordinates still follow octFaces, so corners at vertex 6 read u = 1 and corners at
        // vertex 2 read u = 0, although their normals are equal.
        EXPECT_NEAR(corners[i].u, octTexCoords[v].x, 1e-6f);
        EXPECT_NEAR(corners[i].v, octTexCoords[v].y, 1e-6f);
    }
}

TEST_F(MeshTest, FlatGivesEveryCornerItsTriangleNormal) {
    // Flat shading ignores smoothFaces: the seam-joined octahedron shows its facets.
    Mesh* flat = brixCompileMesh(octFaces, octPositions, nullptr, nullptr, octSmoothFaces,
                                 octSeamPairs, 7, 8, 1, BRIX_MESH_FLAT);
    std::vector<Corner> corners = feedbackCorners(flat);
    ASSERT_EQ(corners.size(), 24u);
    for (int k = 0; k < 8; k++) {
        Vec3 n;
        brixTriangleNormal(&octPositions[octFaces[3 * k]], &octPositions[octFaces[3 * k + 1]],
                           &octPositions[octFaces[3 * k + 2]], &n);
        // Every octahedron face normal is (±1,±1,±1)/√3, so |x|·√3 = 1 shows that n is a unit
        // facet normal.
        EXPECT_NEAR(std::fabs(n.x) * std::sqrt(3.0f), 1.0f, 1e-5f) << k;
        for (int j = 0; j < 3; j++)
            expectVec(corners[3 * k + j].normal, n, 0.01f);
    }
}

TEST_F(MeshTest, CoordinatesAndColoursFromNormals) {
    // Five separate triangles facing +z, +x, -z, +y and -y.
    const Vec3 positions[15] = {
        {0, 0, 0}, {1, 0, 0},  {0, 1, 0}, // +z
        {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, // +x
        {0, 0, 0}, {0, 1, 0},  {1, 0, 0}, // -z
        {0, 0, 0}, {0, 0, 1},  {1, 0, 0}, // +y
        {0, 0, 0}, {1, 0, 0},  {0, 0, 1}, // -y
    };
    // Identity faces share no vertex, so each smooth normal is its own triangle's normal.
    int32_t faces[15];
    for (int i = 0; i < 15; i++)
        faces[i] = i;
    Mesh* m = brixCompileMesh(faces, positions, nullptr, nullptr, nullptr, nullptr, 15, 5, 0,
                              BRIX_MESH_COLORS_FROM_NORMALS | BRIX_MESH_TEXCOORDS_FROM_NORMALS);
    ASSERT_NE(m->texCoords, nullptr);
    ASSERT_NE(m->colours, nullptr);
    // The expected u moves 0.25 per quarter turn, from +z at 0.5 to +x at 0.75; -z sits where u
    // wraps. v goes from 0 at -y to 1 at +y.
    struct Case {
        Vec3 normal;
        float u, v;
    } cases[5] = {{{0, 0, 1}, 0.5f, 0.5f},
                  {{1, 0, 0}, 0.75f, 0.5f},
                  {{0, 0, -1}, 0.0f, 0.5f}, // or 1: atan2 of a signed zero
                  {{0, 1, 0}, 0.5f, 1.0f},
                  {{0, -1, 0}, 0.5f, 0.0f}};
    for (int k = 0; k < 5; k++) {
        SCOPED_TRACE(k);
        const Vec3& n = m->normals[3 * k];
        expectVec(n, cases[k].normal);
        const Vec3& tc = m->texCoords[3 * k];
        if (k == 2) {
            EXPECT_TRUE(tc.x == 0.0f || tc.x == 1.0f) << tc.x;
        } else {
            EXPECT_FLOAT_EQ(tc.x, cases[k].u);
        }
        EXPECT_FLOAT_EQ(tc.y, cases[k].v);
        EXPECT_EQ(tc.z, 0.0f);
        // Each colour component maps the normal's range of -1 to 1 onto 0 to 1, so +x gives (1,
        // 0.5, 0.5).
        expectVec(m->colours[3 * k], Vec3{0.5f * n.x + 0.5f, 0.5f * n.y + 0.5f, 0.5f * n.z + 0.5f});
    }

    // Given arrays are kept, whatever the flags; no flags generate nothing.
    Mesh* given = brixCompileMesh(faces, positions, positions, positions, nullptr, nullptr, 15, 5,
                                  0, 0x03000000);
    EXPECT_EQ(given->texCoords, positions);
    EXPECT_EQ(given->colours, positions);
    Mesh* none = brixCompileMesh(faces, positions, nullptr, nullptr, nullptr, nullptr, 15, 5, 0,
                                 0xFCFFFFFFu & ~0x03808000u);
    // Without any generating flags both arrays stay null.
    EXPECT_EQ(none->texCoords, nullptr);
    EXPECT_EQ(none->colours, nullptr);
}

TEST_F(MeshTest, SeamWrapRepairLiftsSmallCoordinatesOfWrappingTriangles) {
    const Vec3 positions[9] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0},
                               {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Vec3 texCoords[9] = {
        {0.95f, 0.5f, 0}, {0.05f, 0.5f, 0}, {0.1f, 0.5f, 0},  // wraps in u
        {0.3f, 0.5f, 0},  {0.5f, 0.5f, 0},  {0.7f, 0.5f, 0},  // does not wrap
        {0.5f, 0.1f, 0},  {0.5f, 0.95f, 0}, {0.5f, 0.15f, 0}, // wraps in v
    };
    const int32_t faces[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // The first triangle spans 0.05 to 0.95 in u, so its small coordinates gain 1: 0.05 becomes
    // 1.05 and 0.1 becomes 1.1. The third triangle does the same in v, and the middle one,
    // spanning only 0.3 to 0.7, stays as it is.
    const float expectedU[9] = {0.95f, 1.05f, 1.1f, 0.3f, 0.5f, 0.7f, 0.5f, 0.5f, 0.5f};
    const float expectedV[9] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1.1f, 0.95f, 1.15f};

    Mesh* repaired = brixCompileMesh(faces, positions, texCoords, nullptr, nullptr, nullptr, 9, 3,
                                     0, BRIX_MESH_REPAIR_SEAMS);
    // The repair shows in the display list, while the check after the loop finds the input array
    // untouched.
    std::vector<Corner> corners = feedbackCorners(repaired);
    ASSERT_EQ(corners.size(), 9u);
    for (int i = 0; i < 9; i++) {
        EXPECT_NEAR(corners[i].u, expectedU[i], 1e-6f) << i;
        EXPECT_NEAR(corners[i].v, expectedV[i], 1e-6f) << i;
        // Smooth normals on the immediate path too.
        expectVec(corners[i].normal, Vec3{0, 0, 1}, 0.01f);
    }
    EXPECT_EQ(texCoords[1].x, 0.05f) << "the caller's array is not changed";

    // Without BRIX_MESH_REPAIR_SEAMS the list carries the coordinates as given.
    Mesh* plain =
        brixCompileMesh(faces, positions, texCoords, nullptr, nullptr, nullptr, 9, 3, 0, 0);
    corners = feedbackCorners(plain);
    ASSERT_EQ(corners.size(), 9u);
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(corners[i].u, texCoords[i].x, 1e-6f) << i;
}

TEST_F(MeshTest, DirectionlessVerticesGetTheFallbackNormal) {
    // Vertices 0-2: a zero-area triangle; 3-8: a triangle and its reverse, which cancel;
    // 9: used by nothing.
    const Vec3 positions[10] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}, {1, 0, 0},
                                {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {5, 5, 5}};
    // Faces (3,4,5) and (3,5,4) wind opposite ways, so their normals cancel at vertices 3 to 5.
    // Face (6,7,8) gives vertex 6 the normal (0,1,0) × (1,0,0) = (0,0,-1).
    const int32_t faces[12] = {0, 1, 2, 3, 4, 5, 3, 5, 4, 6, 7, 8};
    Mesh* m = brixCompileMesh(faces, positions, nullptr, nullptr, nullptr, nullptr, 10, 4, 0, 0);
    for (int v : {0, 1, 2, 3, 4, 5, 9}) {
        SCOPED_TRACE(v);
        // The comparison is exact, so these vertices must carry meshFallbackNormal itself.
        EXPECT_EQ(m->normals[v].x, meshFallbackNormal.x);
        EXPECT_EQ(m->normals[v].y, meshFallbackNormal.y);
        EXPECT_EQ(m->normals[v].z, meshFallbackNormal.z);
    }
    expectVec(m->normals[6], Vec3{0, 0, -1});

    // The flat path gives the zero-area triangle the same normal.
    Mesh* flat = brixCompileMesh(faces, positions, nullptr, nullptr, nullptr, nullptr, 10, 4, 0,
                                 BRIX_MESH_FLAT);
    std::vector<Corner> corners = feedbackCorners(flat);
    // The zero-area triangle is the first face, so its corners come first.
    ASSERT_GE(corners.size(), 3u);
    for (int j = 0; j < 3; j++)
        expectVec(corners[j].normal, meshFallbackNormal, 0.01f);
}

TEST_F(MeshTest, EmptyMeshStillCompilesAndCountsAStep) {
    int before = loadingStep;
    // Null arrays with zero counts.
    Mesh* empty = brixCompileMesh(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0);
    EXPECT_EQ(loadingStep, before + 1);
    EXPECT_TRUE(glIsList(empty->displayList));
    EXPECT_TRUE(feedbackCorners(empty).empty());
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(MeshTest, DrawingAddsToTheFrameCountersAndKeepsState) {
    // 16 × 16 gives 17 × 17 = 289 vertices and 2 × 16 × 16 = 512 triangles.
    Mesh* sphere = brixMakeSphere(16, 16, 0);
    brixBeginFrame(&colorBlack);
    brixDisable(BRIX_CAP_CULL_FACE);
    // The counters are zeroed so the totals below count only these two draws.
    frameVertexCount = 0;
    framePolygonCount = 0;
    brixDrawMesh(sphere, 0);
    brixDrawMesh(sphere, BRIX_RF_NO_CULL | BRIX_RF_NO_DEPTH);
    // Two draws of 289 vertices each, and two of 512 triangles each.
    EXPECT_EQ(frameVertexCount, 2 * 289);
    EXPECT_EQ(framePolygonCount, 2 * 512);
    // Culling was off before the draws and must still be off after them, whatever each draw's
    // flags asked for.
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << "the render flags stay inside the bracket";
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

} // namespace
