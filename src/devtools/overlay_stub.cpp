// Stand-in for the developer overlay until it lands.
#include "devtools/overlay.h"

void brixInitOverlay() {}
void brixDrawStatsOverlay(float) {}
void brixDrawTextOverlay() {}
