// The static model file, as the generators write it and the emitter, the previews and
// the tests read it: int32 vertexCount, faceCount, seamPairCount; float32 positions[3V],
// texCoords[3V] (u, v, 0); int32 faces[3F], smoothFaces[3F], seamPairs[2S]; all
// little-endian.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "lib/vec.h"

using Tri = std::array<int, 3>;

struct ModelData {
    std::vector<Vec3d> positions;
    std::vector<std::array<double, 2>> texCoords;
    std::vector<Tri> faces;
    std::vector<Tri> smoothFaces;              // the same corners on canonical vertices
    std::vector<std::array<int, 2>> seamPairs; // (duplicate, canonical)
};

// Positions and texture coordinates are narrowed to float.
bool writeModelFile(const std::string& path, const ModelData& d);
// False, with why set, if the file cannot be read, its size does not match its counts or
// an index is out of range.
bool readModelFile(const std::string& path, ModelData* d, std::string* why);
