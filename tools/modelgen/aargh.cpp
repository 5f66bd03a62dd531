#include "generators.h"

bool makeAargh(const Outputs&) {
    return false;
}
