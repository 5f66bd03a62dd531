#include "generators.h"

bool makeTwirlface(const Outputs&) {
    return false;
}
