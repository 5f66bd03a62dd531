// A closed surface of sphere topology as a lattice of rings and segments between two
// poles, with its texture layout: one band chart cut along the meridian at segment 0, an
// optional rectangular chart (the face) at its own scale, and split poles.
#pragma once

#include <functional>

#include "model.h"
#include "surface.h"

struct Rect {
    double u0, v0, u1, v1;
};

struct SphereLayout {
    int rings = 0;    // rings between the poles
    int segments = 0; // points per ring
    int topPoleCopies = 1;
    int bottomPoleCopies = 1;
    // Quads [ring0, ring1) x [seg0, seg1) form the second chart when ring1 > ring0. A
    // quad's ring is that of its upper edge (rings count from 1 at the top pole).
    int chartRing0 = 0, chartRing1 = 0, chartSeg0 = 0, chartSeg1 = 0;
    Rect band{0, 0, 1, 1};
    Rect chart{0, 0, 1, 1};
};

// Canonical points: top pole 0, ring r (1-based) segment s at 1 + (r - 1) * segments + s,
// bottom pole last. `place` maps polar angle theta (0 at the top) and azimuth phi to a
// point on the surface.
ModelBuilder buildSphereLattice(const SphereLayout& layout,
                                const std::function<Vec3d(double, double)>& place);

// Seam duplicates the layout will make: meridian, second-chart border and pole copies.
int sphereLayoutSeams(const SphereLayout& layout);
