// Procedural relief: gradient noise and the bark that the normal maps carry.
#pragma once

#include "lib/vec.h"

struct BarkStyle {
    double across = 22;   // crack frequency around a branch, per unit
    double along = 3;     // crack frequency along it, per unit
    double depth = 0.05;  // relief height in units of 1 / across
    double cavity = 0.45; // how much cracks darken (shortened normals)
};

// Object-space normal of bark on a surface point p with smooth normal n, on a branch whose
// axis runs along t; strength fades the relief (0 = smooth). The result may be shorter
// than one: that darkens cracks under DOT3 lighting.
Vec3d barkNormal(const BarkStyle& s, Vec3d p, Vec3d n, Vec3d t, double strength);
