#include "resources/loading.h"

#include "core/settings.h"
#include "render/frame.h"
#include "render/immediate.h"
#include "render/state.h"

int loadingStep = 0;

int brixLoadingStep(int stepTotal) {
    if (showStarted) return 0;

    brixClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    brixClear(BRIX_CLEAR_COLOR);
    brixSetViewport();

    brixColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    brixMatrixMode(BRIX_PROJECTION);
    brixLoadIdentity();
    brixOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
    brixMatrixMode(BRIX_MODELVIEW);
    brixLoadIdentity();

    brixDisable(BRIX_CAP_BLEND);
    brixBlendFunc(BRIX_FACTOR_ONE, BRIX_FACTOR_ONE);
    brixDisable(BRIX_CAP_FOG | BRIX_CAP_LIGHTING | BRIX_CAP_TEXTURE_2D);
    // GL's defaults already have these off at start-up; whatever ran before (the overlay
    // set-up, a test) must not cull or depth-reject the clockwise bar.
    brixDisable(BRIX_CAP_CULL_FACE | BRIX_CAP_DEPTH_TEST);

    // Counted before the increment: the first step shows an empty bar and the last of a
    // normal start (stepTotal - 1) / stepTotal, so the bar never quite reaches the right
    // edge.
    float x = stepTotal > 0 ? 2.0f * (float)loadingStep / (float)stepTotal - 1.0f : -1.0f;
    brixBegin(BRIX_QUADS);
    brixVertex2f(-1.0f, 0.05f);
    brixVertex2f(x, 0.05f);
    brixVertex2f(x, -0.05f);
    brixVertex2f(-1.0f, -0.05f);
    brixEnd();

    loadingStep++;
    return 1;
}
