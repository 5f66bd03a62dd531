// Stand-in for the frame state until it lands: a black clear.
#include "render/frame.h"
#include "render/gl.h"

const Color4 colorBlack = {0.0f, 0.0f, 0.0f, 1.0f};
const Color4 colorWhite = {1.0f, 1.0f, 1.0f, 1.0f};
const Texture* currentTarget = nullptr;
int frameVertexCount = 0;
int framePolygonCount = 0;

void brixBeginFrame(const Color4*) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
