/*
 * Turns a branch field into a closed triangle mesh near a target face count. It polygonises the
 * field on a grid, keeps the largest piece and checks for sphere topology. It then remeshes
 * towards an edge length, rescales that length twice from the face count reached, and finally
 * adjusts the count and relaxes. Each stage prints its elapsed time.
 */
#include "surface.h"

#include <chrono>
#include <cstdio>

#include "mesh.h"
#include "remesh.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

TriMesh branchSurface(const BranchField& f, const SurfaceTarget& want) {
    auto t0 = std::chrono::steady_clock::now();
    TriMesh m = polygoniseField(f, want.cell);
    std::printf("%s: polygonised in %.1f s\n", want.name, secondsSince(t0));
    keepLargestComponent(m);
    // An empty mesh is the failure signal that callers test with faces.empty().
    if (!checkSphereTopology(m, want.name)) return {};
    double area = surfaceArea(m);
    // Edge length: uniform where tubes are thick, shorter on thin twigs so that they keep
    // enough edges around.
    double global = std::sqrt(area / (0.433 * want.faces));
    RemeshSurface s;
    s.project = [&](Vec3d p) { return projectToSurface(f, p); };
    s.edgeLength = [&](Vec3d p) {
        double r = fieldSample(f, p).radius;
        // Thin tubes get shorter edges so about edgesAround of them fit around the circumference;
        // for example, r = 0.012 and 6 around gives about 0.0126 wherever that is below global.
        return std::min(global, 2 * kPi * r / want.edgesAround);
    };
    remesh(m, s, 3);
    std::printf("%s: first remesh done at %.1f s\n", want.name, secondsSince(t0));
    for (int round = 0; round < 2; ++round) {
        // Face count goes as one over edge length squared, so 16000 faces against 13888 wanted
        // grows global by about 1.073. The lambda captures global by reference, so remesh sees the
        // new value.
        global *= std::sqrt(double(m.faces.size()) / want.faces);
        remesh(m, s, 3);
    }
    adjustFaceCount(m, s, want.faces);
    relax(m, s, 3);
    std::printf("%s: area %.3f, edge %.4f, min face area %.3g, surface in %.1f s\n", want.name,
                area, global, minFaceArea(m), secondsSince(t0));
    if (!checkSphereTopology(m, want.name)) return {};
    return m;
}
