// The three branch models. Each writes its model file (and normal map, where it has one)
// and returns false, after saying why, if anything does not meet the layout rules.
#pragma once

#include <cstdint>
#include <string>

#include "field.h"
#include "lib/random.h"
#include "model_layout.h"

bool makeTreehand(const std::string& modelPath, const std::string& mapPath);
bool makeTree(const std::string& modelPath, const std::string& mapPath);
bool makeSatellite(const std::string& modelPath);

// Shared by the models: helpers for growing branches.

// A branch along a gently bending path: n segments from start along dir, radius r0 to r1.
Branch bentBranch(Rng64& rng, Vec3d start, Vec3d dir, double len, double r0, double r1,
                  double wander, Vec3d pull, int segments);
// True if the branch comes closer than margin (beyond the surfaces) to any branch of f,
// ignoring the stretch within skip of its start (where it grows out of its parent) and
// the parent itself (index parent) within parentSkip.
bool crowds(const BranchField& f, const Branch& b, double skip, double margin, int parent = -1,
            double parentSkip = 0);

// Where the written model sits: its positions scaled by `scale` about `pivot`, then moved
// by `offset` (model space). Object-space normals do not change under it, so the map is
// baked from the unplaced surface.
struct Placement {
    double scale = 1.0;
    Vec3d pivot{}, offset{};
};

// Writes the layout as model file and, if mapPath is given, bakes the bark normal map,
// its normals lengthened by normalGain (see writeNormalJpeg).
struct BarkStyle;
bool finishBranchModel(const char* name, const TriMesh& m, const std::vector<FaceUV>& uv,
                       const BranchField& f, const BarkStyle& bark, int mapSize,
                       const std::string& modelPath, const std::string& mapPath,
                       const Placement& place = Placement(), double normalGain = 1.0);
