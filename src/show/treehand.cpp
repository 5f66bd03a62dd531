// A hand of branches before an upright marble plane with cracks multiplied over it.
#include <cmath>

#include "audio/music.h"
#include "mesh/mesh.h"
#include "render/camera.h"
#include "render/frame.h"
#include "show/content.h"
#include "show/scene_common.h"
#include "show/scenes.h"

using namespace scene;

// The camera depends only on its inputs, so seeking gives the same view. jump counts band-2 beats
// plus whole patterns: 3 beats at local time 1.6 gives (int)4.6 = 4.
Camera treehandCamera(float localTime, int band2Beats) {
    // The swing phases jump at every band-2 beat and every whole pattern.
    float swing = 4.0f + sinf(1.5f * pi * localTime);
    int jump = (int)((float)band2Beats + localTime);
    Camera cam = brixDefaultCamera(2.0f);
    cam.eye = brixMakeVec3(swing * sinf(0.472f * localTime + 0.25f * (float)jump),
                           3.0f * sinf(0.971f * localTime + (float)jump) - 1.0f, -5.0f);
    cam.target = brixMakeVec3(0.0f, -1.0f, -0.5f);
    cam.fov = 60.0f;
    cam.zNear = 0.1f;
    cam.zFar = 50.0f;
    cam.shift = brixMakeVec3(-0.2f, 0.0f, 0.0f);
    // The roll stays within 20 degrees either way.
    cam.roll = 20.0f * sinf(0.5f * pi * localTime + (float)jump);
    return cam;
}

// The show time is unused. The flags can skip the frame's start and the camera.
void sceneTreehand(float localTime, float, uint32_t flags, const Texture* target) {
    float band0Level = bandLevel[0], band2Level = bandLevel[2];
    int band2Beats = beatCount[2];
    // The light circles in x-y once per local-time unit, shifted by band 2. Its z is -1 plus half
    // of band 0's level.
    Vec3 light = {sinf(2.0f * pi * localTime + pi * band2Level),
                  cosf(2.0f * pi * localTime + pi * band2Level), 0.5f * band0Level - 1.0f};
    if (!(flags & SCENE_KEEP_FRAME)) brixBeginFrame(&colorBlack);

    Camera cam = treehandCamera(localTime, band2Beats);
    currentTarget = target;
    if (!(flags & SCENE_KEEP_CAMERA)) brixApplyCamera(&cam);

    brixSetFog(&colorBlack, 0.0f, 5.0f);
    brixPushMatrix();
    brixBindTexture(texMarble, 0);
    // The grid lies in its x-z plane: stand it upright 2.5 units behind the origin.
    brixRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    brixTranslatef(0.0f, 2.5f, 2.5f);
    brixDrawMesh(meshPlane, BRIX_RF_NO_CULL);
    // The crack layer is drawn without fog and without the depth test, multiplied over the marble.
    brixDisable(BRIX_CAP_FOG);
    brixColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    brixBindTexture(texCrack, 0);
    brixSetRenderFlags(BRIX_RF_BLEND_MULTIPLY | BRIX_RF_NO_DEPTH | BRIX_RF_NO_CULL);
    // This is a 14-unit square in the grid's own x-z plane, under the same rotation as the plane.
    static const float cracks[4][5] = {
        {0, 0, -7, 0, -7}, {1, 0, 7, 0, -7}, {1, 1, 7, 0, 7}, {0, 1, -7, 0, 7}};
    texturedPolygon(cracks);
    brixPopMatrix();

    // This turn comes after the pop, so it applies to the hand on top of the camera.
    brixRotatef(180.0f, 0.0f, 0.0f, 1.0f);
    setTexGenPlanes(1, 0, 0, 1, 0, 0, 1, 1);
    setLightColour(light);
    // The light colour set just above feeds the DOT3 stage.
    brixBindLayers(texNoiseDark, BRIX_TU_NEAREST | BRIX_TU_EYE_LINEAR, texTreehandNormals, 0,
                   texMarble, BRIX_TU_OBJECT_LINEAR, nullptr, 0, BRIX_COMBINE_DOT3,
                   BRIX_COMBINE_MODULATE, BRIX_COMBINE_REPLACE);
    brixScaleTextureMatrix(0, 0.2f, 0.2f, 0.2f);
    // Three draws each frame give the noise a new offset. They also advance the shared random
    // sequence.
    float r1 = brixRandomFloat();
    float r2 = brixRandomFloat();
    float r3 = brixRandomFloat();
    brixTranslateTextureMatrix(0, r3, r2, r1);
    brixScaleTextureMatrix(2, 0.3f, 0.3f, 0.3f);
    // The hand gets a longer fog range than the plane's 5.
    brixSetFog(&colorBlack, 0.0f, 8.0f);
    brixDrawMesh(meshModel4, 0);
}
