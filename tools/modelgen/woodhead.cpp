#include "generators.h"

bool makeWoodhead(const Outputs&) {
    return false;
}
