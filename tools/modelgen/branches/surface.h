// From a branch field to a closed genus-0 triangle mesh with an exact face count.
#pragma once

#include "field.h"

struct SurfaceTarget {
    const char* name;
    int faces;          // exact face count wanted
    double cell;        // polygonisation grid spacing (below the thinnest radius)
    double edgesAround; // minimum edges around the thinnest tubes
};

// Returns an empty mesh (after printing why) if the field's surface is not one closed
// genus-0 piece.
TriMesh branchSurface(const BranchField& f, const SurfaceTarget& want);
