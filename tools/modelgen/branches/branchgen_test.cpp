// Checks of the branch-model machinery on small shapes: exact counts, sphere topology,
// the vertex copies a texture layout makes, and the model file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "charts.h"
#include "mesh.h"
#include "lib/files.h"
#include "model_layout.h"
#include "surface.h"

namespace {

// A single three-point tube tapering from radius 0.1 to 0.06; prepareField runs after the branch
// and gridCell are set.
BranchField capsuleField() {
    BranchField f;
    f.blend = 0.02;
    Branch b;
    b.points = {v3(0, 0, 0), v3(0, 0.3, 0), v3(0.05, 0.6, 0)};
    b.radii = {0.1, 0.08, 0.06};
    f.branches.push_back(b);
    f.gridCell = 0.1;
    prepareField(f);
    return f;
}

// Unit octahedron with 6 vertices and 8 faces; face {0, 2, 4} has normal (1, 1, 1), so the faces
// wind outward.
TriMesh octahedron() {
    TriMesh m;
    m.verts = {v3(1, 0, 0), v3(-1, 0, 0), v3(0, 1, 0), v3(0, -1, 0), v3(0, 0, 1), v3(0, 0, -1)};
    m.faces = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
               {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    return m;
}

// Projects each corner onto xy within [0.25, 0.75] with key 0, so all corners of one vertex share
// UV and key.
std::vector<FaceUV> sharedLayout(const TriMesh& m) {
    std::vector<FaceUV> uv(m.faces.size());
    for (size_t f = 0; f < m.faces.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            Vec3d p = m.verts[m.faces[f][k]];
            uv[f][k] = {0, 0.5 + 0.25 * p.x, 0.5 + 0.25 * p.y};
        }
    return uv;
}

TEST(BranchSurface, ExactFaceCountOnAClosedGenusZeroMesh) {
    BranchField f = capsuleField();
    for (int target : {400, 1202}) {
        SurfaceTarget want{"capsule", target, 0.015, 6};
        TriMesh m = branchSurface(f, want);
        ASSERT_EQ(int(m.faces.size()), target);
        // A closed genus-zero mesh has V - E + F = 2 with E = 3F/2, so V = F/2 + 2; 400 faces give
        // 202 vertices.
        EXPECT_EQ(int(m.verts.size()), target / 2 + 2);
        EXPECT_TRUE(isClosedManifold(m, nullptr));
        EXPECT_EQ(eulerCharacteristic(m), 2);
        EXPECT_GT(minFaceArea(m), 0.0);
        EXPECT_GT(signedVolume(m), 0.0) << "faces must wind outwards";
        // Every vertex lies on the implicit surface.
        for (Vec3d p : m.verts)
            EXPECT_NEAR(fieldValue(f, p), 0.0, 1e-4);
    }
}

// A closed tube ring has Euler characteristic 0 rather than 2.
TEST(BranchSurface, RefusesASurfaceWithAHandle) {
    // A closed ring of tube is a torus: it must not pass as a sphere.
    BranchField f;
    f.blend = 0.02;
    Branch ring;
    for (int i = 0; i <= 24; ++i) {
        double a = 2 * kPi * i / 24;
        ring.points.push_back(v3(0.4 * std::cos(a), 0.4 * std::sin(a), 0));
        ring.radii.push_back(0.08);
    }
    f.branches.push_back(ring);
    f.gridCell = 0.1;
    prepareField(f);
    SurfaceTarget want{"ring", 800, 0.02, 6};
    // An empty face list is how branchSurface refuses a surface.
    EXPECT_TRUE(branchSurface(f, want).faces.empty());
}

TEST(ModelData, CopiesFollowTheCornerKeys) {
    TriMesh m = octahedron();
    struct Case {
        const char* what;
        bool ownChartPerFace;
        int vertices;
    } cases[] = {{"one chart", false, 6}, {"a chart per face", true, 24}};
    for (const Case& c : cases) {
        std::vector<FaceUV> uv = sharedLayout(m);
        if (c.ownChartPerFace)
            for (size_t f = 0; f < uv.size(); ++f)
                for (CornerUV& cu : uv[f])
                    cu.key = int(f);
        EXPECT_EQ(countOutputVertices(m, uv), c.vertices) << c.what;
        ModelData d = buildModelData(m, uv);
        EXPECT_EQ(int(d.positions.size()), c.vertices) << c.what;
        // Every copy beyond the 6 mesh vertices adds one seam pair.
        EXPECT_EQ(int(d.seamPairs.size()), c.vertices - 6) << c.what;
        // Smooth faces keep indexing the canonical vertices, so they equal the input faces
        // whatever copies are made.
        EXPECT_EQ(d.smoothFaces, m.faces) << c.what;
        EXPECT_TRUE(validateModelData(d, c.what)) << c.what;
    }
}

// Each case breaks one rule of a valid model on its own, and validation must refuse every one.
TEST(ModelData, ValidationCatchesBrokenLayouts) {
    TriMesh m = octahedron();
    ModelData good = buildModelData(m, sharedLayout(m));
    struct Case {
        const char* what;
        void (*breakIt)(ModelData&);
    } cases[] = {
        {"inward winding",
         [](ModelData& d) {
             // Swapping two corners in both face lists reverses the winding.
             for (Tri& t : d.faces)
                 std::swap(t[1], t[2]);
             for (Tri& t : d.smoothFaces)
                 std::swap(t[1], t[2]);
         }},
        {"texCoord out of range", [](ModelData& d) { d.texCoords[0][0] = 1.5; }},
        {"unused vertex",
         [](ModelData& d) {
             // An extra vertex that no face uses.
             d.positions.push_back(v3(0, 0, 0));
             d.texCoords.push_back({0, 0});
         }},
        {"duplicate in two seam pairs",
         [](ModelData& d) {
             d.seamPairs.push_back({0, 1});
             d.seamPairs.push_back({0, 2});
         }},
        {"smooth face off its corner", [](ModelData& d) { d.smoothFaces[0][0] = 1; }},
    };
    for (const Case& c : cases) {
        ModelData d = good;
        c.breakIt(d);
        EXPECT_FALSE(validateModelData(d, c.what)) << c.what;
    }
}

TEST(Charts, TuningReachesTheExactVertexCount) {
    // A fork: two tubes, one chart each, meeting along a boundary the tuner can move.
    BranchField f = capsuleField();
    Branch side;
    side.points = {v3(0, 0.3, 0), v3(0.3, 0.55, 0)};
    side.radii = {0.06, 0.045};
    f.branches.push_back(side);
    prepareField(f);
    SurfaceTarget want{"fork", 1600, 0.012, 6};
    TriMesh m = branchSurface(f, want);
    ASSERT_FALSE(m.faces.empty());
    TubeFrames tf = makeTubeFrames(f);
    ChartLayout base;
    for (int b = 0; b < 2; ++b) {
        ChartParam tube;
        tube.kind = ChartParam::Tube;
        tube.branch = b;
        base.charts.push_back(tube);
    }
    for (const Tri& t : m.faces)
        base.faceChart.push_back(
            fieldSample(f, (m.verts[t[0]] + m.verts[t[1]] + m.verts[t[2]]) * (1.0 / 3)).branch);
    chooseSeams(m, base, tf);
    int natural = countOutputVertices(m, chartCorners(m, base, tf));
    // Cutting the tubes open duplicates vertices along the seams, so the natural count exceeds the
    // mesh's.
    EXPECT_GT(natural, int(m.verts.size())) << "tube charts need cuts";
    // Tuning must reach the target both above and below the natural count.
    for (int extra : {1, 37, -3}) {
        ChartLayout c = base;
        ASSERT_TRUE(tuneVertexCount(m, c, tf, natural + extra, false)) << extra;
        std::vector<FaceUV> uv = chartCorners(m, c, tf);
        packCharts(m, uv, int(c.charts.size()), 256, 256, 1.0);
        ModelData d = buildModelData(m, uv);
        EXPECT_EQ(int(d.positions.size()), natural + extra);
        EXPECT_TRUE(validateModelData(d, "tuned fork"));
    }
}

TEST(ModelFile, LittleEndianLayout) {
    TriMesh m = octahedron();
    std::vector<FaceUV> uv = sharedLayout(m);
    // One corner of vertex 0 with another key gives one copy, vertex 6, for 7 vertices in all.
    uv[0][0].key = 1; // one duplicate
    ModelData d = buildModelData(m, uv);
    std::string path = ::testing::TempDir() + "branch_model_test.bin";
    ASSERT_TRUE(writeModelFile(path, d));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(readFile(path, &bytes));
    size_t n = bytes.size();
    auto i32 = [&](size_t at) {
        return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 |
                       uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24);
    };
    EXPECT_EQ(i32(0), 7);
    EXPECT_EQ(i32(4), 8);
    EXPECT_EQ(i32(8), 1);
    // The size follows from the three counts: a 12-byte header, 24 bytes per vertex, 24 bytes per
    // face and 8 bytes per seam pair.
    EXPECT_EQ(n, size_t(12 + 7 * 12 * 2 + 8 * 12 * 2 + 1 * 8));
    // The last pair is (duplicate 6, canonical vertex 0).
    EXPECT_EQ(i32(n - 8), 6);
    EXPECT_EQ(i32(n - 4), 0);

    // Read back: the same model, narrowed to float.
    ModelData back;
    std::string why;
    ASSERT_TRUE(readModelFile(path, &back, &why)) << why;
    ASSERT_EQ(back.positions.size(), d.positions.size());
    for (size_t v = 0; v < d.positions.size(); ++v) {
        // Positions and texture coordinates are stored as float, so they come back as the
        // float-rounded values.
        EXPECT_EQ(back.positions[v].x, double(float(d.positions[v].x)));
        EXPECT_EQ(back.texCoords[v][1], double(float(d.texCoords[v][1])));
    }
    EXPECT_EQ(back.faces, d.faces);
    EXPECT_EQ(back.smoothFaces, d.smoothFaces);
    EXPECT_EQ(back.seamPairs, d.seamPairs);

    // A file whose size does not match its counts, or with an index past the vertices, is
    // refused.
    auto rewrite = [&](std::vector<unsigned char> b) {
        FILE* fp = std::fopen(path.c_str(), "wb");
        std::fwrite(b.data(), 1, b.size(), fp);
        std::fclose(fp);
        return readModelFile(path, &back, &why);
    };
    // Dropping the last four bytes makes the size disagree with the counts.
    EXPECT_FALSE(rewrite(std::vector<unsigned char>(bytes.begin(), bytes.end() - 4)));
    std::vector<unsigned char> badIndex = bytes;
    // The duplicate index 7 is one past the 7 vertices.
    badIndex[n - 8] = 7;
    EXPECT_FALSE(rewrite(badIndex));
    // The original bytes must still read, so the refusals above come from the damage and not from
    // the file itself.
    EXPECT_TRUE(rewrite(bytes));
    // Removes the temporary file.
    std::remove(path.c_str());
}

} // namespace
