// The loading bar drawn while the content is built.
#pragma once

extern int loadingStep;

// Draws the bar at loadingStep / stepTotal of the width into the back buffer and returns
// 1 (the host then swaps); nothing, and 0, once the show runs. stepTotal is the host's
// count of the steps of a whole load.
int brixLoadingStep(int stepTotal);
