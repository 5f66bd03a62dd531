#include "render/camera.h"

#include "core/settings.h"
#include "render/frame.h"
#include "render/glstate.h"

Camera brixDefaultCamera(float d) {
    Camera cam;
    cam.eye = {0.0f, 0.0f, -d};
    cam.target = {0.0f, 0.0f, 0.0f};
    cam.up = {0.0f, 1.0f, 0.0f};
    cam.shift = {0.0f, 0.0f, 0.0f};
    cam.zNear = 0.1f;
    cam.zFar = 1000.0f;
    cam.fov = 90.0f;
    cam.roll = 0.0f;
    return cam;
}

void brixApplyCamera(const Camera* cam) {
    brixSetViewport();
    glsMatrixMode(GLS_TEXTURE);
    glsLoadIdentity();

    // translate x perspective x roll: the eye-space picture is rolled, projected, and the
    // projected picture moved by shift in device units.
    glsMatrixMode(GLS_PROJECTION);
    glsLoadIdentity();
    glsTranslate(cam->shift.x, cam->shift.y, 0.0f);
    // The picture is always 16:9, whatever band of the window it is letterboxed into.
    float aspect = aspectRatio / aspectFactor;
    glsPerspective(cam->fov, aspect, cam->zNear, cam->zFar);
    glsRotate(cam->roll, 0.0f, 0.0f, 1.0f);

    glsMatrixMode(GLS_MODELVIEW);
    glsLoadIdentity();
    glsLookAt(cam->eye.x, cam->eye.y, cam->eye.z, cam->target.x, cam->target.y, cam->target.z,
              cam->up.x, cam->up.y, cam->up.z);
}

void brixSetFog(const Color4* colour, float start, float end) {
    glsEnable(GL_FOG);
    glsFogMode(GL_LINEAR);
    glsFogDensity(1.0f);
    glsFogColor(&colour->r);
    glsFogRange(start, end);
    glsHint(GL_FOG_HINT, GL_DONT_CARE);
}

// Multiplies one unit's texture matrix on top of what the last bind loaded; any unit
// outside 0..3 changes nothing. Unit 0 and the caller's matrix mode come back either way.
static void multiplyTextureMatrix(int unit, bool scale, float x, float y, float z) {
    int mode = glsCurrentMatrixMode();
    glsMatrixMode(GLS_TEXTURE);
    if (unit >= 0 && unit <= 3) {
        glsActiveTexture(unit);
        if (scale)
            glsScale(x, y, z);
        else
            glsTranslate(x, y, z);
    }
    glsActiveTexture(0);
    glsMatrixMode(mode);
}

void brixScaleTextureMatrix(int unit, float sx, float sy, float sz) {
    multiplyTextureMatrix(unit, true, sx, sy, sz);
}

void brixTranslateTextureMatrix(int unit, float tx, float ty, float tz) {
    multiplyTextureMatrix(unit, false, tx, ty, tz);
}
