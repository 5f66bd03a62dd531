// The seven static models of the show, compiled into the program by the model
// generator (tools/modelgen) in the input layout of brixCompileMesh.
#pragma once

#include "core/types.h"

struct StaticModel {
    int vertexCount;
    int faceCount;
    int seamPairCount;
    const Vec3* positions; // vertexCount
    const Vec3* texCoords; // vertexCount; (u, v, 0)
    const int* faces;      // faceCount triples, counter-clockwise seen from outside
    const int* smoothFaces; // the same triangles on canonical vertices
    const int* seamPairs;  // seamPairCount (duplicate, canonical) pairs
};

enum { STATIC_MODEL_COUNT = 7 };

// meshModel1 .. meshModel7, in that order.
extern const StaticModel staticModels[STATIC_MODEL_COUNT];
