// The loading bar drawn while the content is built.
#pragma once

enum { LOADING_STEP_TOTAL = 33 };

extern int loadingStep;

// Draws the bar at loadingStep / 33 of the width into the back buffer and returns 1 (the
// host then swaps); nothing, and 0, once the show runs.
int brixLoadingStep();
