// Reads back what a compiled mesh hands to GL, through feedback mode: the corners of
// every triangle in order, with their texture coordinates and normals. Normals are
// recovered by lighting: three coloured directional lights along +x, +y and +z give
// the positive parts, a second pass with the lights reversed the negative parts.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "mesh/mesh.h"

struct Corner {
    Vec3 position;
    Vec3 normal;
    float u, v;
};

class MeshTest : public testing::Test {
  protected:
    void SetUp() override;
};

std::vector<Corner> feedbackCorners(const Mesh* mesh);
