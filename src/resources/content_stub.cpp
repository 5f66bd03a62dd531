// Stand-in for the precalculation until it lands: no content.
#include "resources/content.h"

void buildShowContent() {}
