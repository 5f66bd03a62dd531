// Implicit surfaces: finding, projecting onto and smoothing over them.
#pragma once

#include <functional>
#include <vector>

#include "lib/vec.h"

using Field = std::function<double(Vec3d)>;

Vec3d fieldGradient(const Field& f, Vec3d p, double h = 1e-4);
Vec3d fieldGradient4(const Field& f, Vec3d p, double h = 1e-4);
Vec3d fieldNormal(const Field& f, Vec3d p, double h = 1e-4);
// One Newton step onto the zero set, for points already within a hair of it (points on
// the mesh); also returns the gradient it used.
Vec3d nearSurface(const Field& f, Vec3d p, Vec3d* gradient);
// Newton steps along the gradient onto the zero set.
Vec3d projectToSurface(const Field& f, Vec3d p, int steps = 4);
// The outermost surface point on the ray from `origin` along `dir` (searched inward from
// `reach`), so ears and brows win over what lies behind them.
Vec3d outermostHit(const Field& f, Vec3d origin, Vec3d dir, double reach);

// Neighbour lists of points from triangles given on point indices.
std::vector<std::vector<int>> pointNeighbours(int pointCount, const std::vector<int>& triangles);

// Moves every point towards the mean of its neighbours, tangentially only, then back onto
// the surface; evens out the triangles that a radial projection stretches.
void relaxOnSurface(const Field& f, std::vector<Vec3d>& points,
                    const std::vector<std::vector<int>>& neighbours, int iterations,
                    double strength);
