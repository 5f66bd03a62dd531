// Checks and derived data of closed triangle meshes.
#pragma once

#include <string>

#include "lib/model_file.h"
#include "lib/vec.h"

// A triangle mesh with one vertex per position, as the branch models are grown.
struct TriMesh {
    std::vector<Vec3d> verts;
    std::vector<Tri> faces;
};

inline Vec3d faceNormalRaw(const TriMesh& m, const Tri& f) {
    return cross(m.verts[f[1]] - m.verts[f[0]], m.verts[f[2]] - m.verts[f[0]]);
}

// Number of edges (each undirected edge once) and whether every edge has exactly two faces
// that use it in opposite directions. On failure, why says where.
bool isClosedManifold(const TriMesh& m, std::string* why);
int eulerCharacteristic(const TriMesh& m);
int connectedComponents(const TriMesh& m);
// Keeps the component with the most faces and drops unreferenced vertices.
void keepLargestComponent(TriMesh& m);
void dropUnusedVertices(TriMesh& m);
double surfaceArea(const TriMesh& m);
double signedVolume(const TriMesh& m);
// Area-weighted unit vertex normals, used for the base shading of the bakes.
std::vector<Vec3d> areaWeightedNormals(const TriMesh& m);
double minFaceArea(const TriMesh& m);
// Prints counts and returns false (with a message) unless m is one closed genus-0 surface.
bool checkSphereTopology(const TriMesh& m, const char* name);
