// The engine's matrix stacks against the GL's own: the same operations must give the same
// floats, bit for bit, or the picture moves by a rounding step wherever a scene turns.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "render/state.h"
#include "render_fixture.h"

namespace {

using MatrixTest = RenderTest;

struct Step {
    const char* what;
    std::function<void()> engine, gl;
};

// Rotations about each axis and none, both signs, odd angles; the perspective, look-at
// and ortho helpers with the values the scenes use.
std::vector<Step> steps() {
    std::vector<Step> s;
    const float angles[] = {-60.0f, 20.0f * 0.7317f, 90.0f, 180.0f, -90.0f, 359.5f, 1e-3f};
    const float axes[][3] = {{0, 0, 1},  {0, 1, 0},  {1, 0, 0}, {0, 0, -1},
                             {0, -1, 0}, {-1, 0, 0}, {1, 2, 3}, {0, 0, 0}};
    for (float a : angles)
        for (const auto& x : axes)
            s.push_back({"rotate", [=] { brixRotatef(a, x[0], x[1], x[2]); },
                         [=] { glRotatef(a, x[0], x[1], x[2]); }});
    s.push_back(
        {"scale", [] { brixScalef(0.2f, 0.3f, 100.0f); }, [] { glScalef(0.2f, 0.3f, 100.0f); }});
    s.push_back({"translate", [] { brixTranslatef(0.3f, -0.25f, 2.5f); },
                 [] { glTranslatef(0.3f, -0.25f, 2.5f); }});
    s.push_back({"perspective", [] { brixPerspective(70.0f, 16.0 / 9.0, 0.1f, 200.0f); },
                 [] { gluPerspective(70.0f, 16.0 / 9.0, 0.1f, 200.0f); }});
    s.push_back({"look-at",
                 [] { brixLookAt(1.7f, 1.5f, -0.4f, 0.0f, 0.51f, 0.0f, 0.0f, 1.0f, 0.0f); },
                 [] { gluLookAt(1.7f, 1.5f, -0.4f, 0.0f, 0.51f, 0.0f, 0.0f, 1.0f, 0.0f); }});
    s.push_back({"ortho", [] { brixOrtho(-1.0, 1.0, -1.0, 1.0, 1.0, -1.0); },
                 [] { glOrtho(-1.0, 1.0, -1.0, 1.0, 1.0, -1.0); }});
    return s;
}

TEST_F(MatrixTest, EveryOperationGivesTheGLsOwnFloats) {
    // Each step on top of everything before it, so products of all kinds are compared.
    brixMatrixMode(BRIX_MODELVIEW);
    brixLoadIdentity();
    float reference[16];
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW); // where the render layer left it
    int index = 0;
    for (const Step& step : steps()) {
        SCOPED_TRACE(::testing::Message() << "step " << index++ << ": " << step.what);
        step.engine();
        glMatrixMode(GL_PROJECTION); // the GL's own stack, away from the engine's
        step.gl();
        glGetFloatv(GL_PROJECTION_MATRIX, reference);
        const float* mine = brixTopMatrix(BRIX_MODELVIEW);
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(mine[i], reference[i]) << "element " << i;
        glMatrixMode(GL_MODELVIEW);
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    brixForgetRenderState();
}

TEST_F(MatrixTest, StacksPushPopAndLoadIntoTheGL) {
    brixMatrixMode(BRIX_PROJECTION);
    brixLoadIdentity();
    brixPushMatrix();
    brixTranslatef(1.0f, 2.0f, 3.0f);
    float m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_EQ(m[13], 2.0f) << "loaded at once";
    brixPopMatrix();
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_EQ(m[13], 0.0f);
    // Popping an empty stack and pushing past its depth change nothing and keep pairs.
    brixPopMatrix();
    for (int i = 0; i < 40; i++)
        brixPushMatrix();
    brixScalef(2.0f, 2.0f, 2.0f);
    for (int i = 0; i < 40; i++)
        brixPopMatrix();
    EXPECT_EQ(brixTopMatrix(BRIX_PROJECTION)[0], 1.0f);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "no stack error reaches the GL";
    brixMatrixMode(BRIX_MODELVIEW);
}

} // namespace
