// Static triangle geometry held by the render layer (today compiled into a display list),
// drawn with the current state, colour and texture coordinates for whatever it lacks.
#pragma once

#include <cstdint>

struct GeometryArrays {
    int32_t vertexCount;
    const float* positions; // 3 floats a vertex
    const float* normals;   // 3 floats a vertex
    const float* texCoords; // 3 floats a vertex, the same on all four units; or null
    const float* colours;   // 3 floats a vertex (alpha 1); or null
    // 3 vertex indices a triangle; null: the vertices in order, three a triangle.
    const int32_t* indices;
    int32_t triangleCount;
};

// The arrays are copied: they may go once this returns. 0 when nothing could be made.
uint32_t brixCreateGeometry(const GeometryArrays* arrays);
void brixDrawGeometry(uint32_t geometry);
void brixDeleteGeometry(uint32_t geometry);
