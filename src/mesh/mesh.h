// Compiled meshes: normals built once, triangles handed to the render layer as geometry.
#pragma once

#include <cstdint>

#include "core/types.h"

struct Mesh {
    unsigned displayList; // the render layer's geometry handle (brixCreateGeometry)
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

// The mesh flag word (same bit space as the render-flag word).
enum : uint32_t {
    BRIX_MESH_FLAT = 0x8000,                      // one normal per triangle
    BRIX_MESH_REPAIR_SEAMS = 0x800000,            // repair texture-coordinate wrap at seams
    BRIX_MESH_COLORS_FROM_NORMALS = 0x01000000,   // no colours given: made from the normals
    BRIX_MESH_TEXCOORDS_FROM_NORMALS = 0x02000000 // no coordinates given: from the normals
};

const uint32_t meshFlagMask = 0x03808000u;

// The normal of a vertex whose summed face normals have no direction (a vertex only on
// zero-area triangles, on triangles that cancel, or on none): straight up, never NaN.
extern const Vec3 meshFallbackNormal;

// The arrays are kept by pointer and must outlive the mesh. One loading-bar step.
Mesh* brixCompileMesh(const int32_t* faces, const Vec3* positions, const Vec3* texCoords,
                      const Vec3* colours, const int32_t* smoothFaces, const int32_t* seamPairs,
                      int32_t vertexCount, int32_t faceCount, int32_t seamPairCount,
                      uint32_t flags);
void brixDrawMesh(const Mesh* mesh, uint32_t renderFlags);
// Fills mesh->normals from its positions, faces (or smoothFaces) and seam pairs: the
// normalised sum of the unit normals of the triangles around each vertex.
void brixMeshNormals(Mesh* mesh);
