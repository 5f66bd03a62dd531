// Isotropic remeshing of a closed surface (split long edges, collapse short ones, flip
// towards valence 6, smooth tangentially, project back onto the surface), and exact
// face-count adjustment by single edge splits and collapses.
#pragma once

#include <functional>

#include "mesh.h"

struct RemeshSurface {
    std::function<Vec3d(Vec3d)> project;     // onto the surface; identity keeps positions
    std::function<double(Vec3d)> edgeLength; // wanted edge length at a point
};

void remesh(TriMesh& m, const RemeshSurface& s, int iterations);
// Brings the face count to target (same parity as the current count) with the fewest
// splits or collapses; splits put the new vertex on the surface.
void adjustFaceCount(TriMesh& m, const RemeshSurface& s, int target);
// Flip and smoothing passes only: the counts stay as they are.
void relax(TriMesh& m, const RemeshSurface& s, int iterations);
