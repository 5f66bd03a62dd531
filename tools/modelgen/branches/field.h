// A closed branching solid as an implicit function: tapered tubes along branch polylines,
// joined by a smooth union so that forks get fillets instead of creases.
#pragma once

#include <vector>

#include "mesh.h"

struct Branch {
    std::vector<Vec3d> points; // the axis; one point makes a ball
    std::vector<double> radii; // one per point
    double bark = 1.0;         // scales the bark relief baked onto this branch
};

struct BranchField {
    std::vector<Branch> branches;
    double blend = 0.02; // smooth-union width: larger gives rounder forks

    // Filled by prepareField.
    std::vector<Vec3d> boxLo, boxHi; // per branch, grown by the reach of its smooth-union term
    Vec3d gridLo;
    double gridCell = 0.1;
    int gridDim[3] = {0, 0, 0};
    std::vector<std::vector<int>> gridBranches;
};

// What the field knows about a point: its value (negative inside) and the branch that
// dominates there, with the closest axis point, the axis direction and the tube radius.
struct FieldSample {
    double value;
    int branch;
    double along; // arc length of the closest axis point from the branch start
    double radius;
    Vec3d axisPoint;
    Vec3d tangent;
};

void prepareField(BranchField& f);
double fieldValue(const BranchField& f, Vec3d p);
FieldSample fieldSample(const BranchField& f, Vec3d p);
Vec3d fieldGradient(const BranchField& f, Vec3d p);
// Newton steps onto the zero set.
Vec3d projectToSurface(const BranchField& f, Vec3d p);

// Samples the field on a grid and polygonises its zero set with marching tetrahedra, which
// always gives a closed manifold. cell is the grid spacing.
TriMesh polygoniseField(const BranchField& f, double cell);
