#include "render/camera.h"

#include <cmath>

#include "render/frame.h"
#include "render/state.h"
#include "render/texunit.h"
#include "render_fixture.h"
#include "support/gl_context.h"

namespace {

GLint getInt(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

// A small square of one colour in the world plane z = 0, centred on (x, y).
void drawMarker(float x, float y, float r, float g, float b) {
    const float h = 0.05f;
    glColor4f(r, g, b, 1.0f);
    glBegin(GL_QUADS);
    glVertex3f(x - h, y - h, 0.0f);
    glVertex3f(x + h, y - h, 0.0f);
    glVertex3f(x + h, y + h, 0.0f);
    glVertex3f(x - h, y + h, 0.0f);
    glEnd();
}

// Pixel centre of a marker as seen from the camera of the default framing: from
// (0, 0, -2), 90 degrees, 16:9 picture in the band (0, 60, 640, 360). Eye space mirrors x.
struct Screen {
    int x, y;
};

class CameraTest : public RenderTest {
  protected:
    // Red on world +x, green on world +y; returns the screen positions found.
    void drawMarkers(const Camera& cam) {
        fillWindow({0, 0, 0, 0});
        brixApplyCamera(&cam);
        brixSetRenderFlags(BRIX_RF_NO_CULL); // the mirrored view turns the markers' backs to us
        drawMarker(0.5f, 0.0f, 1, 0, 0);
        drawMarker(0.0f, 0.5f, 0, 1, 0);
        pixels = testReadPixels(0, 0, 640, 480);
    }
    // Centroid of the pixels of one channel, or (-1, -1) when there are none.
    Screen find(int channel) const {
        long sx = 0, sy = 0, n = 0;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++)
                if (pixels[((size_t)y * 640 + x) * 4 + channel] > 200) {
                    sx += x;
                    sy += y;
                    n++;
                }
        if (!n) return {-1, -1};
        return {(int)lround((double)sx / n), (int)lround((double)sy / n)};
    }
    std::vector<unsigned char> pixels;
};

void expectAt(Screen got, Screen expected) {
    EXPECT_NEAR(got.x, expected.x, 1);
    EXPECT_NEAR(got.y, expected.y, 1);
}

TEST_F(CameraTest, DefaultCameraShowsPlusXOnTheLeft) {
    Camera cam = brixDefaultCamera(2.0f);
    EXPECT_EQ(cam.eye.z, -2.0f);
    drawMarkers(cam);
    testWritePng("render_camera_default.png", pixels.data(), 640, 480);
    // x: 0.5 at distance 2 with a 16:9 picture of 90 degrees -> 0.140625 of the half-width.
    expectAt(find(0), {275, 240});
    expectAt(find(1), {320, 285});
}

TEST_F(CameraTest, RollTurnsThePictureCounterClockwise) {
    Camera cam = brixDefaultCamera(2.0f);
    cam.roll = 90.0f;
    drawMarkers(cam);
    testWritePng("render_camera_roll90.png", pixels.data(), 640, 480);
    // Left goes down, up goes left.
    expectAt(find(0), {320, 195});
    expectAt(find(1), {275, 240});
}

TEST_F(CameraTest, ShiftMovesThePictureInViewportUnits) {
    Camera cam = brixDefaultCamera(2.0f);
    cam.shift = {0.3f, 0.0f, 0.0f};
    drawMarkers(cam);
    // 0.3 device units is 15% of the 640-pixel viewport.
    expectAt(find(0), {275 + 96, 240});
    expectAt(find(1), {320 + 96, 285});
}

TEST_F(CameraTest, ProjectionKeepsSixteenToNineOnEveryTarget) {
    Camera cam = brixDefaultCamera(2.0f);
    Texture target = {0, 0.625f, 0.46875f, 1.0f, 512, 512, 0x20};
    for (float aspect : {4.0f / 3.0f, 16.0f / 10.0f, 16.0f / 9.0f}) {
        for (const Texture* t : {(const Texture*)nullptr, (const Texture*)&target}) {
            testSetAspect(aspect);
            currentTarget = t;
            brixMatrixMode(BRIX_TEXTURE);
            brixTranslatef(1, 0, 0);
            brixApplyCamera(&cam);
            EXPECT_EQ(getInt(GL_MATRIX_MODE), GL_MODELVIEW);
            GLfloat m[16];
            glGetFloatv(GL_PROJECTION_MATRIX, m);
            EXPECT_NEAR(m[0], 9.0f / 16.0f, 1e-6);
            EXPECT_NEAR(m[5], 1.0f, 1e-6);
            glGetFloatv(GL_TEXTURE_MATRIX, m);
            EXPECT_EQ(m[12], 0.0f);
        }
    }
}

TEST_F(CameraTest, FogDarkensWithDistance) {
    const Color4 grey = {0.25f, 0.5f, 0.75f, 1.0f};
    brixSetFog(&grey, 1.0f, 3.0f);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_EQ(getInt(GL_FOG_MODE), GL_LINEAR);
    EXPECT_EQ(getInt(GL_FOG_HINT), GL_DONT_CARE);
    GLfloat density = 0;
    glGetFloatv(GL_FOG_DENSITY, &density);
    EXPECT_EQ(density, 1.0f);
    // A white marker at distance 2, halfway through the fog: half white, half fog colour.
    fillWindow({0, 0, 0, 0});
    Camera cam = brixDefaultCamera(2.0f);
    brixApplyCamera(&cam);
    brixSetRenderFlags(BRIX_RF_NO_CULL);
    drawMarker(0.0f, 0.0f, 1, 1, 1);
    EXPECT_TRUE(pixelNear(readPixel(320, 240), {159, 191, 223, 255}, 2));
}

GLfloat textureMatrixElement(GLenum unit, int index) {
    glActiveTextureARB(unit);
    GLfloat m[16];
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    return m[index];
}

TEST_F(CameraTest, TextureMatrixHelpersMultiplyAfterTheBindScale) {
    Texture tex = makeSolidTexture(4, 4, {255, 255, 255, 255});
    tex.scaleS = 0.5f;
    brixBindLayers(&tex, 0, &tex, 0, &tex, 0, &tex, 0, BRIX_COMBINE_MODULATE, BRIX_COMBINE_MODULATE,
                   BRIX_COMBINE_MODULATE);

    brixMatrixMode(BRIX_PROJECTION);
    brixTranslateTextureMatrix(2, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(getInt(GL_MATRIX_MODE), GL_PROJECTION);
    EXPECT_EQ(getInt(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    // On the right of the bind's scale: the translation is scaled by it.
    EXPECT_EQ(textureMatrixElement(GL_TEXTURE2_ARB, 12), 0.5f);
    EXPECT_EQ(textureMatrixElement(GL_TEXTURE1_ARB, 12), 0.0f);

    brixMatrixMode(BRIX_MODELVIEW);
    brixScaleTextureMatrix(3, 2.0f, 3.0f, 1.0f);
    EXPECT_EQ(getInt(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(textureMatrixElement(GL_TEXTURE3_ARB, 0), 1.0f);
    EXPECT_EQ(textureMatrixElement(GL_TEXTURE3_ARB, 5), 3.0f);

    // Outside 0..3 no matrix changes, but unit 0 still ends up active.
    brixActiveUnit(2);
    brixScaleTextureMatrix(4, 7.0f, 7.0f, 7.0f);
    EXPECT_EQ(getInt(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    for (GLenum unit : {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB, GL_TEXTURE2_ARB, GL_TEXTURE3_ARB})
        EXPECT_NE(textureMatrixElement(unit, 5), 7.0f);
    glDeleteTextures(1, &tex.glName);
}

} // namespace
