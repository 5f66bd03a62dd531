// Empty models, used only while the model generator is not part of the build.
#include "resources/models.h"

const StaticModel staticModels[STATIC_MODEL_COUNT] = {};
