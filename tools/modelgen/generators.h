// One generator per model: each writes the model file and its maps.
#pragma once

#include <string>

struct Outputs {
    std::string model;   // modelN.bin
    std::string normals; // normal map JPEG
    std::string colors;  // colour map JPEG, for the models that have one
    std::string preview; // optional PNG of the maps for inspection, or empty
};

bool makeTwisthead(const Outputs& out);
bool makeTwirlface(const Outputs& out);
bool makeWoodhead(const Outputs& out);
bool makeAargh(const Outputs& out);
