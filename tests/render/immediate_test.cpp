// The batcher against GL's own immediate mode: the same vertices give the same pixels,
// and what was given last stays current afterwards.
#include <gtest/gtest.h>

#include <vector>

#include "render/frame.h"
#include "render/immediate.h"
#include "render/state.h"
#include "render/texunit.h"
#include "render_fixture.h"
#include "support/gl_context.h"

namespace {

using ImmediateTest = RenderTest;

// One vertex of a test shape: position (x, y), colour (r, g, b, a) and coordinates (s, t); unit 0
// receives (s, t) and unit 1 the same pair swapped.
struct Corner {
    float x, y, r, g, b, a, s, t;
};

// One case drawn both ways; primitive and glPrimitive must name the same kind of primitive, or the
// two pictures cannot agree.
struct Shape {
    const char* what;
    BrixPrimitive primitive;
    GLenum glPrimitive;
    std::vector<Corner> corners;
    bool colourPerVertex; // else one colour before the first vertex
};

// Sends the same call sequence either to the batcher (engine true) or to GL immediate mode, then
// returns the 640 x 360 band from window row 60 as RGBA bytes. The first corner's colour is set
// before the begin call, so with colourPerVertex false every vertex inherits it.
std::vector<unsigned char> drawWith(const Shape& shape, bool engine) {
    const Corner& first = shape.corners[0];
    if (engine) {
        brixColor4f(first.r, first.g, first.b, first.a);
        brixBegin(shape.primitive);
        for (const Corner& c : shape.corners) {
            if (shape.colourPerVertex) brixColor4f(c.r, c.g, c.b, c.a);
            brixMultiTexCoord2f(0, c.s, c.t);
            brixMultiTexCoord2f(1, c.t, c.s);
            brixVertex2f(c.x, c.y);
        }
        brixEnd();
    } else {
        glColor4f(first.r, first.g, first.b, first.a);
        glBegin(shape.glPrimitive);
        for (const Corner& c : shape.corners) {
            if (shape.colourPerVertex) glColor4f(c.r, c.g, c.b, c.a);
            glMultiTexCoord2fARB(GL_TEXTURE0_ARB, c.s, c.t);
            glMultiTexCoord2fARB(GL_TEXTURE1_ARB, c.t, c.s);
            glVertex2f(c.x, c.y);
        }
        glEnd();
        // The GL calls changed current colour and coordinates behind the render layer, so it is
        // told to forget what it tracks before the next draw.
        brixForgetRenderState();
    }
    return testReadPixels(0, 60, 640, 360);
}

// Each shape starts from a cleared window with the same pair of textures bound, so any byte that
// differs comes from the batcher.
TEST_F(ImmediateTest, BatchesDrawWhatImmediateModeDraws) {
    // For x and y in 0..7, red and green run 0 to 224 and blue 255 down to 143, so neighbouring
    // texels differ.
    auto gradient = [](int x, int y) { return Rgba{x * 32, y * 32, 255 - x * 16, 255}; };
    Texture a = makeTexture(8, 8, gradient);
    Texture b = makeTexture(8, 8, [](int x, int y) {
        return Rgba{255 - y * 30, 200, x * 30, 255};
    });
    // The quads' coordinates run outside 0..1 (-0.3, 1.3, 2), so both paths must wrap them alike;
    // their zero colours past the first corner are never sent.
    const Shape shapes[] = {
        {"triangles, a colour each",
         BRIX_TRIANGLES,
         GL_TRIANGLES,
         {{-0.9f, -0.8f, 1, 0, 0, 1, 0, 0},
          {0.7f, -0.6f, 0, 1, 0, 1, 1, 0},
          {0.1f, 0.9f, 0, 0, 1, 1, 0.5f, 1},
          {-0.2f, -0.1f, 1, 1, 0, 0.5f, 0, 1},
          {0.9f, 0.2f, 0, 1, 1, 0.5f, 1, 1},
          {0.3f, 0.8f, 1, 0, 1, 0.5f, 1, 0}},
         true},
        {"quads, one colour",
         BRIX_QUADS,
         GL_QUADS,
         {{-1, -1, 0.8f, 0.6f, 0.4f, 1, -0.3f, -0.3f},
          {0, -1, 0, 0, 0, 0, 1.3f, -0.3f},
          {0, 0.2f, 0, 0, 0, 0, 1.3f, 1.3f},
          {-1, 0.2f, 0, 0, 0, 0, -0.3f, 1.3f},
          {0.1f, 0.1f, 0, 0, 0, 0, 0, 0},
          {0.9f, 0.3f, 0, 0, 0, 0, 2, 0},
          {0.7f, 0.9f, 0, 0, 0, 0, 2, 2},
          {0.2f, 0.7f, 0, 0, 0, 0, 0, 2}},
         false},
        {"a polygon",
         BRIX_POLYGON,
         GL_POLYGON,
         {{-0.5f, -0.9f, 1, 1, 1, 1, 0, 0},
          {0.5f, -0.9f, 0.2f, 0.4f, 0.6f, 1, 1, 0},
          {0.95f, 0, 1, 0.5f, 0, 1, 1, 0.5f},
          {0.5f, 0.9f, 0, 0, 0, 1, 1, 1},
          {-0.5f, 0.9f, 0.5f, 0.5f, 0.5f, 1, 0, 1},
          {-0.95f, 0, 1, 1, 1, 1, 0, 0.5f}},
         true},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        std::vector<unsigned char> pictures[2];
        for (int engine = 0; engine < 2; engine++) {
            // fillWindow makes the render layer forget its state, so 2D mode and the texture pair
            // are set again for every pass.
            fillWindow({0, 0, 0, 0});
            brixBegin2D(0);
            brixBindTexturePair(&a, 0, &b, BRIX_TU_NEAREST, BRIX_COMBINE_MODULATE);
            pictures[engine] = drawWith(shape, engine == 1);
        }
        EXPECT_TRUE(pictures[0] == pictures[1]);
        // Two empty pictures would also compare equal, so at least one nonzero byte is required.
        EXPECT_NE(pictures[1], std::vector<unsigned char>(pictures[1].size(), 0))
            << "nothing drawn";
    }
    glDeleteTextures(1, &a.glName);
    glDeleteTextures(1, &b.glName);
}

// Colour and unit 2's coordinates are given inside a batch, and the colour once more after the
// last vertex; after brixEnd the GL's current values must be the last ones given.
TEST_F(ImmediateTest, WhatWasGivenLastStaysCurrent) {
    brixColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    brixBegin(BRIX_TRIANGLES);
    brixColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    brixMultiTexCoord2f(2, 0.5f, 0.25f);
    brixVertex2f(0, 0);
    brixColor4f(0.0f, 1.0f, 0.0f, 0.5f);
    brixEnd();
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[1], 1.0f);
    EXPECT_EQ(colour[3], 0.5f);
    // GL_CURRENT_TEXTURE_COORDS reports the active unit, so unit 2 is made active for the read and
    // unit 0 restored afterwards.
    glActiveTextureARB(GL_TEXTURE2_ARB);
    GLfloat coords[4];
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, coords);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    EXPECT_EQ(coords[0], 0.5f);
    EXPECT_EQ(coords[1], 0.25f);
    // A vertex outside a batch, a unit that does not exist and an empty batch draw nothing
    // and raise no error.
    brixVertex2f(0, 0);
    brixMultiTexCoord2f(7, 1, 1);
    brixBegin(BRIX_POLYGON);
    brixEnd();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

} // namespace
