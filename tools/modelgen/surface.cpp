/*
 * Numerical tools for a signed distance field: gradient estimates from central differences or from
 * four tetrahedral samples, Newton-style projection onto the zero set, a ray search for the
 * outermost crossing, and tangential smoothing of points. relaxOnSurface combines the others. It
 * takes neighbour lists from pointNeighbours, removes the normal part of each move using
 * fieldNormal, and returns each moved point to the surface with projectToSurface.
 */
#include "surface.h"

#include <algorithm>

Vec3d fieldGradient(const Field& f, Vec3d p, double h) {
    // Central differences with six samples.
    return Vec3d{f(p + Vec3d{h, 0, 0}) - f(p - Vec3d{h, 0, 0}),
                 f(p + Vec3d{0, h, 0}) - f(p - Vec3d{0, h, 0}),
                 f(p + Vec3d{0, 0, h}) - f(p - Vec3d{0, 0, h})} /
           (2 * h);
}

Vec3d fieldGradient4(const Field& f, Vec3d p, double h) {
    // Four samples on a tetrahedron instead of six on the axes.
    const Vec3d k0{1, -1, -1}, k1{-1, -1, 1}, k2{-1, 1, -1}, k3{1, 1, 1};
    // The four directions sum to zero and their outer products sum to 4I, so to first order the
    // weighted sum equals 4h times the gradient.
    return (k0 * f(p + k0 * h) + k1 * f(p + k1 * h) + k2 * f(p + k2 * h) + k3 * f(p + k3 * h)) /
           (4 * h);
}

Vec3d fieldNormal(const Field& f, Vec3d p, double h) {
    return normalize(fieldGradient4(f, p, h));
}

Vec3d nearSurface(const Field& f, Vec3d p, Vec3d* gradient) {
    double d = f(p);
    Vec3d g = fieldGradient4(f, p, 1e-4);
    double gg = dot(g, g);
    // Moves by d / |g| along -g; for an exact distance, |g| = 1 and the step is exactly d. The
    // step is skipped where the gradient vanishes.
    if (gg > 1e-12) p = p - g * (d / gg);
    if (gradient) *gradient = g;
    return p;
}

Vec3d projectToSurface(const Field& f, Vec3d p, int steps) {
    for (int i = 0; i < steps; ++i) {
        double d = f(p);
        if (std::fabs(d) < 1e-7) break;
        Vec3d g = fieldGradient(f, p);
        double gg = dot(g, g);
        if (gg < 1e-12) break;
        Vec3d step = g * (d / gg);
        // Large jumps come from a bad gradient far from the surface; keep them short.
        double len = length(step);
        // At most 0.02 per step, so the default four steps move a point at most 0.08.
        if (len > 0.02) step = step * (0.02 / len);
        p -= step;
    }
    return p;
}

Vec3d outermostHit(const Field& f, Vec3d origin, Vec3d dir, double reach) {
    dir = normalize(dir);
    double t = reach;
    // March inward with small steps until inside, then bisect.
    double step = 0.002;
    double prev = t;
    while (t > 0) {
        double d = f(origin + dir * t);
        if (d < 0) break;
        prev = t;
        // Steps at least 0.002 and at least half the distance, so a distance that is exact or an
        // underestimate keeps the march outside until it crosses.
        t -= std::max(step, 0.5 * d);
    }
    // With no inside point before the origin, the origin itself is returned.
    if (t <= 0) return origin;
    double lo = t, hi = prev; // f(lo) < 0 <= f(hi)
    // Forty halvings shrink the bracket by a factor of 2^40.
    for (int i = 0; i < 40; ++i) {
        double mid = 0.5 * (lo + hi);
        if (f(origin + dir * mid) < 0)
            lo = mid;
        else
            hi = mid;
    }
    return origin + dir * (0.5 * (lo + hi));
}

std::vector<std::vector<int>> pointNeighbours(int pointCount, const std::vector<int>& triangles) {
    std::vector<std::vector<int>> n(pointCount);
    // A trailing incomplete triangle is ignored.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            int a = triangles[i + k], b = triangles[i + (k + 1) % 3];
            n[a].push_back(b);
            n[b].push_back(a);
        }
    for (auto& list : n) {
        // An edge shared by two triangles is pushed twice; sorting and unique keep each neighbour
        // once.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return n;
}

void relaxOnSurface(const Field& f, std::vector<Vec3d>& points,
                    const std::vector<std::vector<int>>& neighbours, int iterations,
                    double strength) {
    // Each pass reads only the previous pass's positions, written into next and swapped in, so the
    // result does not depend on point order.
    std::vector<Vec3d> next(points.size());
    for (int it = 0; it < iterations; ++it) {
        for (size_t i = 0; i < points.size(); ++i) {
            const auto& nb = neighbours[i];
            if (nb.empty()) {
                next[i] = points[i];
                continue;
            }
            Vec3d mean{0, 0, 0};
            for (int j : nb)
                mean += points[j];
            mean = mean / static_cast<double>(nb.size());
            Vec3d n = fieldNormal(f, points[i]);
            Vec3d move = mean - points[i];
            // Removing the component along the normal leaves a tangential move.
            move = move - n * dot(move, n);
            // Three projection steps pull the moved point back onto the surface.
            next[i] = projectToSurface(f, points[i] + move * strength, 3);
        }
        points.swap(next);
    }
}
