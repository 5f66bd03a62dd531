// Procedural meshes.
#pragma once

#include <cstdint>

#include "mesh/mesh.h"

Mesh* brixMakeBox(float halfSize, uint32_t flags);
Mesh* brixMakeSphere(int segments, int rings, uint32_t flags);
Mesh* brixMakeGrid(int columns, int rows, Vec3 spacing, uint32_t flags);
// 2 * rows * columns triangles over a (rows + 1) x (columns + 1) row-major lattice.
void brixLatticeFaces(int32_t* faces, int rows, int columns);
