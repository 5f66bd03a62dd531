// Compiled meshes: normals built once, triangles compiled into one display list.
#pragma once

#include <cstdint>

#include "util/types.h"

struct Mesh {
    unsigned displayList;
    int32_t vertexCount;
    int32_t faceCount;
    const Vec3* positions;
    Vec3* normals;
    const Vec3* texCoords;
    const Vec3* colours;
    const int32_t* faces;
    const int32_t* smoothFaces;
    const int32_t* seamPairs;
    int32_t seamPairCount;
};

const uint32_t meshFlagMask = 0x03808000u;

// The arrays are kept by pointer and must outlive the mesh. One loading-bar step.
Mesh* brixCompileMesh(const int32_t* faces, const Vec3* positions, const Vec3* texCoords,
                      const Vec3* colours, const int32_t* smoothFaces, const int32_t* seamPairs,
                      int32_t vertexCount, int32_t faceCount, int32_t seamPairCount,
                      uint32_t flags);
void brixDrawMesh(const Mesh* mesh, uint32_t renderFlags);
