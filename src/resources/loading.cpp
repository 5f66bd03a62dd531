#include "resources/loading.h"

#include "core/settings.h"
#include "render/frame.h"
#include "render/gl.h"

int loadingStep = 0;

int brixLoadingStep() {
    if (showStarted) return 0;

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    brixSetViewport();

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(-1.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // GL's defaults already have these off at start-up; whatever ran before (the overlay
    // set-up, a test) must not cull or depth-reject the clockwise bar.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);

    // Counted before the increment: the first step shows an empty bar and the last of a
    // normal start 32/33, so the bar never quite reaches the right edge.
    float x = 2.0f * (float)loadingStep / (float)LOADING_STEP_TOTAL - 1.0f;
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, 0.05f);
    glVertex2f(x, 0.05f);
    glVertex2f(x, -0.05f);
    glVertex2f(-1.0f, -0.05f);
    glEnd();

    loadingStep++;
    return 1;
}
