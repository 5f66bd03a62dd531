// The finished model in the show's input layout, and its file format:
// int32 vertexCount, faceCount, seamPairCount; float32 positions[3V], texCoords[3V];
// int32 faces[3F], smoothFaces[3F], seamPairs[2S]; all little-endian.
#pragma once

#include <string>

#include "geom.h"

// One corner of a face in the texture layout: corners of the same position with the same
// key share one vertex (so they must carry the same u, v); different keys split it.
struct CornerUV {
    int key;
    double u, v;
};
using FaceUV = std::array<CornerUV, 3>;

struct ModelData {
    std::vector<V3> positions;
    std::vector<std::array<double, 2>> texCoords;
    std::vector<Tri> faces;
    std::vector<Tri> smoothFaces;
    std::vector<std::array<int, 2>> seamPairs; // (duplicate, canonical)
};

// Canonical vertices keep their indices; every further copy is appended as a duplicate.
ModelData buildModelData(const TriMesh& canonical, const std::vector<FaceUV>& corners);
// Counts of copies that buildModelData would make.
int countOutputVertices(const TriMesh& canonical, const std::vector<FaceUV>& corners);
// Checks the layout invariants; prints the first problem and returns false.
bool validateModelData(const ModelData& d, const char* name);
bool writeModelFile(const std::string& path, const ModelData& d);
