// Steps every model generator shares: counts check, writing, and normal shading.
#pragma once

#include "bake.h"
#include "generators.h"
#include "model.h"
#include "surface.h"

struct ModelTarget {
    const char* name;
    int vertices, faces, seamPairs;
    bool closed;
};

// Checks the layout and the exact counts, then writes the model file.
bool finishAndWrite(const Model& m, const ModelTarget& target, const std::string& path);

// The object-space normal of `base` minus `relief` at a point near the surface: the point
// is first moved onto `base`, then the relief's slope tilts the normal.
Vec3d detailedNormal(const Field& base, const Field& relief, Vec3d p);

// Writes a normal or colour map after dilation; also a PNG when a path is given.
bool saveMap(Image& image, const std::string& jpegPath, const std::string& pngPath, int quality);

// Ambient occlusion from a distance field: how far the field falls short of the distance
// along the normal, 1 in the open, lower in creases and hollows. `reach` is the largest
// distance probed.
double fieldOcclusion(const Field& f, Vec3d p, Vec3d n, double reach);

// Relaxes a builder's canonical points over a surface along the mesh's own edges.
void relaxLattice(ModelBuilder& b, const Field& f, int iterations, double strength);
