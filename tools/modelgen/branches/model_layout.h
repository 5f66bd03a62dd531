// The finished model in the show's input layout (lib/model_file.h): seam copies from the
// texture charts, and the checks every branch model must pass.
#pragma once

#include <string>

#include "mesh.h"

// One corner of a face in the texture layout: corners of the same position with the same
// key share one vertex (so they must carry the same u, v); different keys split it.
struct CornerUV {
    int key;
    double u, v;
};
using FaceUV = std::array<CornerUV, 3>;

// Canonical vertices keep their indices; every further copy is appended as a duplicate.
ModelData buildModelData(const TriMesh& canonical, const std::vector<FaceUV>& corners);
// Counts of copies that buildModelData would make.
int countOutputVertices(const TriMesh& canonical, const std::vector<FaceUV>& corners);
// Checks the layout invariants; prints the first problem and returns false.
bool validateModelData(const ModelData& d, const char* name);
