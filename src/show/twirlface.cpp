// A bump-mapped face hanging before the old door, which brightens with the treble.
#include <cmath>

#include "audio/music.h"
#include "mesh/mesh.h"
#include "render/camera.h"
#include "render/frame.h"
#include "show/content.h"
#include "show/scene_common.h"
#include "show/scenes.h"

using namespace scene;

Camera twirlfaceCamera(float localTime, int band2Beats) {
    // The eye's distance swings between 1.0 and 2.0 behind the origin, one full cycle every 2
    // units of localTime.
    float distance = 1.5f + 0.5f * sinf(pi * localTime);
    // Every band-2 beat moves the eye to the next point of a Lissajous curve.
    Camera cam = brixDefaultCamera(2.0f);
    cam.eye = brixMakeVec3(0.8f * sinf(3.51f * (float)band2Beats),
                           0.3f * sinf(5.19f * (float)band2Beats), -distance);
    cam.fov = 60.0f;
    cam.shift = brixMakeVec3(0.3f, 0.0f, 0.0f);
    // The roll swings between -20 and 20 degrees, one full cycle every 4 units of localTime.
    cam.roll = 20.0f * sinf(0.5f * pi * localTime);
    return cam;
}

void sceneTwirlface(float localTime, float, uint32_t flags, const Texture* target) {
    float band0Level = bandLevel[0], band1Level = bandLevel[1], band3Level = bandLevel[3];
    int band2Beats = beatCount[2];
    // With band 1 at 0 the light's x is -2, and at 1 it is 0; band 0 at 0 gives a y of 1.
    Vec3 light = {2.0f * band1Level - 2.0f, 1.0f - band0Level, -1.0f};
    // A band-3 level of 2.5 gives 0.5 before brixSaturate.
    float brightness = brixSaturate(0.2f * band3Level);
    // With SCENE_KEEP_FRAME the frame is not begun here, so the scene draws over whatever the
    // caller has already drawn.
    if (!(flags & SCENE_KEEP_FRAME)) brixBeginFrame(&colorBlack);

    Camera cam = twirlfaceCamera(localTime, band2Beats);
    currentTarget = target;
    if (!(flags & SCENE_KEEP_CAMERA)) brixApplyCamera(&cam);

    brixColor4f(brightness, brightness, brightness, 1.0f);
    brixBindTexture(texOvi, 0);
    brixSetRenderFlags(BRIX_RF_NO_CULL | BRIX_RF_NO_DEPTH);
    // Each row gives one corner of the backdrop as five floats, and the table is passed whole to
    // texturedPolygon.
    static const float backdrop[4][5] = {
        {0, 0, 4, 2, 1}, {1, 0, -4, 2, 1}, {1, 1, -4, -2, 1}, {0, 1, 4, -2, 1}};
    texturedPolygon(backdrop);

    // This rotation comes after the backdrop is drawn, so it turns only the mesh.
    brixRotatef(180.0f, 0.0f, 0.0f, 1.0f);
    setTexGenPlanes(1, 0, 0, 1, 0, 1, 0, 1);
    setLightColour(light);
    brixBindLayers(texNoiseDark, BRIX_TU_NEAREST | BRIX_TU_EYE_LINEAR, texTwirlfaceNormals, 0,
                   texEnvi, BRIX_TU_SPHERE_MAP, texMarble, BRIX_TU_OBJECT_LINEAR, BRIX_COMBINE_DOT3,
                   BRIX_COMBINE_ADD_SIGNED, BRIX_COMBINE_MODULATE);
    float r1 = brixRandomFloat();
    float r2 = brixRandomFloat();
    float r3 = brixRandomFloat();
    // Three fresh random values on every call shift texture matrix 0, so the noise layer jitters
    // from frame to frame.
    brixTranslateTextureMatrix(0, r3, r2, r1);
    brixSetFog(&colorBlack, 0.5f, 1.5f);
    brixDrawMesh(meshModel2, 0);
}
