// Stand-in for the show until it lands: black frames.
#include "show/timeline.h"

#include "render/frame.h"

void renderShowFrame() { brixBeginFrame(&colorBlack); }
