// A model in the show's static layout, built from canonical positions plus per-chart
// texture copies, and its binary file for the program's static data.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "lib/vec.h"

struct Model {
    std::vector<Vec3d> positions;  // per vertex
    std::vector<double> texCoords; // u, v per vertex
    std::vector<int> faces;        // triples
    std::vector<int> smoothFaces;  // triples on canonical vertices
    std::vector<int> seamPairs;    // (duplicate, canonical)
};

// Collects vertices keyed by (canonical point, copy key): the first copy of a point is its
// canonical vertex, every further copy is a seam duplicate.
struct ModelBuilder {
    std::vector<Vec3d> points;                     // canonical points
    std::map<std::pair<int, int64_t>, int> copies; // (point, key) -> vertex
    std::vector<int> vertexPoint;                  // vertex -> point
    std::vector<int> pointVertex;                  // point -> canonical vertex, or -1
    std::vector<double> uv;
    std::vector<int> faces;
};

int addPoint(ModelBuilder& b, Vec3d p);
// Returns the vertex for this copy of a point; uv is taken from the first call per copy.
int addCopy(ModelBuilder& b, int point, int64_t key, double u, double v);
void addTriangle(ModelBuilder& b, int v0, int v1, int v2);
Model finishModel(const ModelBuilder& b);

// Applies a linear map to positions (the frame a scene expects).
void transformModel(Model& m, Vec3d (*map)(Vec3d));

struct ModelCounts {
    int vertices, faces, seamPairs;
};
ModelCounts modelCounts(const Model& m);
// Checks the layout rules every model must keep; prints what is wrong and returns false.
bool checkModel(const Model& m, bool closed, const char* name);
bool writeModel(const Model& m, const std::string& path);
