// The seven static models as compiled into the program: counts, index ranges, seams,
// winding and the frames the scenes expect.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "lib/vec.h"
#include "show/models.h"

namespace {

struct Expected {
    const char* name;
    int vertices, faces, seamPairs;
    bool closed;
    // Rough frame: centre of the bounding box and its largest extent.
    float centreX, centreY, centreZ, size, tolerance;
};

// Frames as the scenes draw them: models 2 to 4 are turned 180 degrees about z (up is -y),
// model 5 has its up along -z. The treehand stands a unit in front of the origin, towards
// its scene's camera.
const Expected kModels[STATIC_MODEL_COUNT] = {
    {"meshModel1", 7685, 14592, 387, true, 0, 0, 0, 1.3f, 0.35f},
    {"meshModel2", 32400, 51200, 6888, false, 0, 0, 0, 1.05f, 0.3f},
    {"meshModel3", 18850, 24128, 6784, true, 0, -0.5f, 0, 1.6f, 0.4f},
    {"meshModel4", 98412, 32804, 82008, true, 0, 1.0f, -1.0f, 4.1f, 0.8f},
    {"meshModel5", 5939, 11264, 305, true, 0, 0, 0, 1.0f, 0.35f},
    {"meshModel6", 7882, 13888, 936, true, 0, 1.0f, 0, 2.0f, 0.6f},
    {"meshModel7", 1308, 868, 872, true, 0, 0.25f, 0, 0.3f, 0.15f},
};

Vec3d sub(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

class StaticModelTest : public ::testing::TestWithParam<int> {
  protected:
    const StaticModel& m() const { return staticModels[GetParam()]; }
    const Expected& want() const { return kModels[GetParam()]; }
};

TEST_P(StaticModelTest, CountsMatchTheTable) {
    EXPECT_EQ(m().vertexCount, want().vertices) << want().name;
    EXPECT_EQ(m().faceCount, want().faces) << want().name;
    EXPECT_EQ(m().seamPairCount, want().seamPairs) << want().name;
    ASSERT_NE(m().positions, nullptr);
    ASSERT_NE(m().texCoords, nullptr);
    ASSERT_NE(m().faces, nullptr);
    ASSERT_NE(m().smoothFaces, nullptr);
    ASSERT_NE(m().seamPairs, nullptr);
}

TEST_P(StaticModelTest, IndicesInRangeAndEveryVertexUsed) {
    const StaticModel& s = m();
    ASSERT_GT(s.vertexCount, 0);
    std::vector<char> used(s.vertexCount, 0);
    for (int i = 0; i < 3 * s.faceCount; ++i) {
        ASSERT_GE(s.faces[i], 0);
        ASSERT_LT(s.faces[i], s.vertexCount);
        ASSERT_GE(s.smoothFaces[i], 0);
        ASSERT_LT(s.smoothFaces[i], s.vertexCount);
        used[s.faces[i]] = 1;
    }
    for (int i = 0; i < 2 * s.seamPairCount; ++i) {
        ASSERT_GE(s.seamPairs[i], 0);
        ASSERT_LT(s.seamPairs[i], s.vertexCount);
    }
    for (int v = 0; v < s.vertexCount; ++v)
        ASSERT_TRUE(used[v]) << "vertex " << v << " unused";
}

TEST_P(StaticModelTest, TexCoordsInUnitSquareWithZeroW) {
    const StaticModel& s = m();
    ASSERT_GT(s.vertexCount, 0);
    for (int v = 0; v < s.vertexCount; ++v) {
        const Vec3& t = s.texCoords[v];
        ASSERT_TRUE(t.x >= 0 && t.x <= 1 && t.y >= 0 && t.y <= 1) << "vertex " << v;
        ASSERT_EQ(t.z, 0.0f) << "vertex " << v;
    }
}

// Each duplicate is listed once, sits on its canonical vertex, and smoothFaces are the
// faces with every duplicate replaced by its canonical vertex.
TEST_P(StaticModelTest, SeamPairsDescribeTheDuplicates) {
    const StaticModel& s = m();
    ASSERT_GT(s.vertexCount, 0);
    std::vector<int> canonical(s.vertexCount, -1);
    for (int i = 0; i < s.seamPairCount; ++i) {
        int d = s.seamPairs[2 * i], c = s.seamPairs[2 * i + 1];
        ASSERT_EQ(canonical[d], -1) << "vertex " << d << " is in two seam pairs";
        ASSERT_NE(d, c);
        canonical[d] = c;
        EXPECT_EQ(s.positions[d].x, s.positions[c].x);
        EXPECT_EQ(s.positions[d].y, s.positions[c].y);
        EXPECT_EQ(s.positions[d].z, s.positions[c].z);
    }
    for (int i = 0; i < s.seamPairCount; ++i)
        ASSERT_EQ(canonical[s.seamPairs[2 * i + 1]], -1) << "a canonical vertex is a duplicate";
    for (int i = 0; i < 3 * s.faceCount; ++i) {
        int v = s.faces[i];
        int expect = canonical[v] >= 0 ? canonical[v] : v;
        ASSERT_EQ(s.smoothFaces[i], expect) << "corner " << i;
    }
}

TEST_P(StaticModelTest, NoDegenerateTriangles) {
    const StaticModel& s = m();
    for (int f = 0; f < s.faceCount; ++f) {
        const int* t = &s.faces[3 * f];
        // The engine's face normal: (a - c) x (b - c) in single precision.
        Vec3d n = cross(sub(s.positions[t[0]], s.positions[t[2]]),
                        sub(s.positions[t[1]], s.positions[t[2]]));
        ASSERT_GT(length(n), 1e-10) << want().name << " face " << f;
    }
}

// The per-vertex normal the engine builds (sum of unit face normals over smoothFaces) must
// exist everywhere: opposed faces on one vertex would cancel it.
TEST_P(StaticModelTest, VertexNormalsAreDefined) {
    const StaticModel& s = m();
    ASSERT_GT(s.vertexCount, 0);
    std::vector<Vec3d> sum(s.vertexCount);
    for (int f = 0; f < s.faceCount; ++f) {
        const int* t = &s.smoothFaces[3 * f];
        Vec3d n = cross(sub(s.positions[t[0]], s.positions[t[2]]),
                        sub(s.positions[t[1]], s.positions[t[2]]));
        double l = length(n);
        for (int k = 0; k < 3; ++k) {
            sum[t[k]].x += n.x / l;
            sum[t[k]].y += n.y / l;
            sum[t[k]].z += n.z / l;
        }
    }
    std::vector<char> isDuplicate(s.vertexCount, 0);
    for (int i = 0; i < s.seamPairCount; ++i)
        isDuplicate[s.seamPairs[2 * i]] = 1;
    for (int v = 0; v < s.vertexCount; ++v) {
        if (isDuplicate[v]) continue;
        ASSERT_GT(length(sum[v]), 1e-3) << want().name << " vertex " << v;
    }
}

// Closed models: every edge of smoothFaces is met once in each direction, and the enclosed
// volume is positive, so the faces wind counter-clockwise seen from outside.
TEST_P(StaticModelTest, ClosedModelsWindOutwards) {
    const StaticModel& s = m();
    if (!want().closed) GTEST_SKIP() << want().name << " is an open surface";
    ASSERT_GT(s.faceCount, 0);
    std::map<std::pair<int, int>, int> edges;
    for (int f = 0; f < s.faceCount; ++f)
        for (int k = 0; k < 3; ++k)
            ++edges[{s.smoothFaces[3 * f + k], s.smoothFaces[3 * f + (k + 1) % 3]}];
    for (const auto& e : edges) {
        ASSERT_EQ(e.second, 1) << "edge " << e.first.first << "-" << e.first.second;
        ASSERT_EQ(edges.count({e.first.second, e.first.first}), 1u)
            << "edge " << e.first.first << "-" << e.first.second << " has no twin";
    }
    double volume = 0;
    for (int f = 0; f < s.faceCount; ++f) {
        const Vec3& a = s.positions[s.faces[3 * f]];
        const Vec3& b = s.positions[s.faces[3 * f + 1]];
        const Vec3& c = s.positions[s.faces[3 * f + 2]];
        volume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
                   a.z * (b.x * c.y - b.y * c.x)) /
                  6.0;
    }
    EXPECT_GT(volume, 0) << want().name;
}

TEST_P(StaticModelTest, SitsInTheFrameItsSceneExpects) {
    const StaticModel& s = m();
    ASSERT_GT(s.vertexCount, 0);
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (int v = 0; v < s.vertexCount; ++v) {
        const float p[3] = {s.positions[v].x, s.positions[v].y, s.positions[v].z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::fmin(lo[k], p[k]);
            hi[k] = std::fmax(hi[k], p[k]);
        }
    }
    const Expected& w = want();
    const float centre[3] = {w.centreX, w.centreY, w.centreZ};
    float size = 0;
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(0.5f * (lo[k] + hi[k]), centre[k], w.tolerance) << w.name << " axis " << k;
        size = std::fmax(size, hi[k] - lo[k]);
    }
    EXPECT_NEAR(size, w.size, w.tolerance) << w.name;
}

INSTANTIATE_TEST_SUITE_P(AllModels, StaticModelTest,
                         ::testing::Range(0, static_cast<int>(STATIC_MODEL_COUNT)),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kModels[info.param].name);
                         });

} // namespace
