// A closed surface of sphere topology as the six grids of a box, cut into square tiles
// that are each their own texture chart (the facets of a carving). Tiles are laid out in
// the atlas face by face, so neighbouring texels mostly show neighbouring surface.
#pragma once

#include <functional>

#include "model.h"

struct CubeLayout {
    int quadsX = 0, quadsY = 0, quadsZ = 0; // box size in quads, multiples of tile
    int tile = 4;                           // tile edge in quads
    double gutter = 0.0;                    // margin inside each atlas cell, in cells
};

// Canonical points are the box's lattice points; `place` maps a point of the box, given in
// [-1, 1]^3, to the surface.
ModelBuilder buildCubeLattice(const CubeLayout& layout, const std::function<Vec3d(Vec3d)>& place);
