// The loading bar drawn while the content is built.
#pragma once

enum { LOADING_STEP_TOTAL = 33 };

extern int loadingStep;

// Draws the bar at loadingStep / 33 of the width and swaps; nothing once the show runs.
void brixLoadingStep();
