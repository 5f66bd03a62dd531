/*
 * These helpers support the rendering tests: comparing pixels within a tolerance, reading one
 * pixel, and building textures texel by texel that are uploaded through the render layer. The
 * RenderTest fixture opens the 640 x 480 context, drains old GL errors, makes the render layer
 * forget its state, begins a frame, and checks for errors at the end. fillWindow also makes the
 * render layer forget, so a test must bind and set up 2D again after calling it.
 */
#include "render_fixture.h"

#include <cstdlib>
#include <vector>

#include "render/frame.h"
#include "render/state.h"
#include "render/textures.h"
#include "support/gl_context.h"

::testing::AssertionResult pixelNear(const Rgba& actual, const Rgba& expected, int tolerance) {
    // The tolerance is inclusive, per channel, alpha included; a tolerance of 0 demands an exact
    // match.
    if (abs(actual.r - expected.r) <= tolerance && abs(actual.g - expected.g) <= tolerance &&
        abs(actual.b - expected.b) <= tolerance && abs(actual.a - expected.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
           << "), expected (" << expected.r << ", " << expected.g << ", " << expected.b << ", "
           << expected.a << ") within " << tolerance;
}

Rgba readPixel(int x, int y) {
    std::vector<unsigned char> p = testReadPixels(x, y, 1, 1);
    return {p[0], p[1], p[2], p[3]};
}

// Each channel is cast to a byte, so a value outside 0..255 wraps (256 becomes 0). The texture is
// left bound through the render layer.
Texture makeTexture(int width, int height, const std::function<Rgba(int x, int y)>& texel,
                    uint32_t unitFlags, float scaleS, float scaleT) {
    std::vector<unsigned char> pixels((size_t)width * height * 4);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            Rgba c = texel(x, y);
            unsigned char* p = &pixels[((size_t)y * width + x) * 4];
            p[0] = (unsigned char)c.r;
            p[1] = (unsigned char)c.g;
            p[2] = (unsigned char)c.b;
            p[3] = (unsigned char)c.a;
        }
    // The name starts as 0 and is filled in once the render layer generates one.
    Texture tex = {0, scaleS, scaleT, 1.0f, width, height, unitFlags};
    tex.glName = brixGenTexture();
    brixBindTextureObject(tex.glName);
    brixTexImage(0, BRIX_FORMAT_RGBA8, width, height, pixels.data());
    return tex;
}

Texture makeSolidTexture(int width, int height, Rgba colour, uint32_t unitFlags) {
    return makeTexture(
        width, height, [&](int, int) { return colour; }, unitFlags);
}

void RenderTest::SetUp() {
    ASSERT_TRUE(testOpenGL(640, 480));
    testSetAspect(4.0f / 3.0f);
    // Errors left over from earlier work are drained here, so TearDown's check sees only this
    // test's.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Tests set and read GL state directly, beside the render layer.
    brixForgetRenderState();
    brixBeginFrame(nullptr);
}

void RenderTest::TearDown() {
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    // currentTarget is cleared so that a target set by one test does not carry into the next.
    currentTarget = nullptr;
}

void RenderTest::fillWindow(Rgba colour) {
    // The scissor is switched off and all channels unmasked, so the clear reaches every pixel and
    // channel, depth included.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The clear colour and mask were changed behind the render layer, so it is told to forget what
    // it tracks.
    brixForgetRenderState();
}
