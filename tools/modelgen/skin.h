// Fine relief of skin for the baked normal maps: pores, creases and the wrinkles of an
// expression. Values are outward displacements in head units (about 1e-3).
#pragma once

#include "head.h"

struct Expression {
    double forehead = 0.3; // horizontal forehead lines
    double frown = 0;      // vertical lines between the brows
    double eyes = 0.3;     // crow's feet and lid creases
    double cheeks = 0.4;   // nasolabial folds
    double noseBridge = 0; // wrinkles across the nose (a scream)
    double lips = 1;       // vertical lines on the lips
    double pores = 1;
};

double skinRelief(const HeadShape& shape, const Expression& e, Vec3d p);
