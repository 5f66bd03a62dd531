// The three branch models. Each writes its model file (and normal map, where it has one)
// and returns false, after saying why, if anything does not meet the layout rules.
#pragma once

#include <cstdint>
#include <string>

#include "field.h"
#include "model_file.h"

bool makeTreehand(const std::string& modelPath, const std::string& mapPath);
bool makeTree(const std::string& modelPath, const std::string& mapPath);
bool makeSatellite(const std::string& modelPath);

// Shared by the models: a small deterministic generator and helpers for growing branches.
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed * 0x9e3779b97f4a7c15ull + 1) {}
    double uniform() { // 0..1
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) * (1.0 / 9007199254740992.0);
    }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
};

// A branch along a gently bending path: n segments from start along dir, radius r0 to r1.
Branch bentBranch(Rng& rng, V3 start, V3 dir, double len, double r0, double r1, double wander,
                  V3 pull, int segments);
// True if the branch comes closer than margin (beyond the surfaces) to any branch of f,
// ignoring the stretch within skip of its start (where it grows out of its parent) and
// the parent itself (index parent) within parentSkip.
bool crowds(const BranchField& f, const Branch& b, double skip, double margin, int parent = -1,
            double parentSkip = 0);

// Writes the layout as model file and, if mapPath is given, bakes the bark normal map.
struct BarkStyle;
bool finishBranchModel(const char* name, const TriMesh& m, const std::vector<FaceUV>& uv,
                       const BranchField& f, const BarkStyle& bark, int mapSize,
                       const std::string& modelPath, const std::string& mapPath);
