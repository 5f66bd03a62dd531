// A wooden head turning inside the forest sphere, orbited by five crystals.
#include <cmath>

#include "audio/music.h"
#include "mesh/mesh.h"
#include "render/camera.h"
#include "render/frame.h"
#include "show/content.h"
#include "show/scene_common.h"
#include "show/scenes.h"

using namespace scene;

Camera woodheadCamera(float localTime, int band2Beats) {
    // Whole patterns and band-2 beats add up to one jump count: at localTime 2.7 after 5 beats it
    // is 7.
    int jump = (int)localTime + band2Beats;
    // Each band-2 beat and each whole pattern moves the camera to another orbit point.
    Camera cam = brixDefaultCamera(2.0f);
    // The orbit radius swings between 1 and 5.
    float radius = 3.0f + 2.0f * sinf(0.25f * pi * localTime + 0.876f * (float)jump);
    cam.eye = brixMakeVec3(radius * sinf(0.1472f * localTime + (float)jump),
                           0.7f + 0.2f * sinf(0.1971f * localTime + (float)jump),
                           radius * cosf(0.1472f * localTime + (float)jump));
    // The aim point moves along the y axis between -1 and 2.
    cam.target = brixMakeVec3(0.0f, 0.5f + 1.5f * sinf(0.637f * localTime + (float)jump), 0.0f);
    cam.fov = 70.0f;
    cam.zNear = 0.1f;
    cam.zFar = 200.0f;
    cam.shift = brixMakeVec3(0.3f, 0.0f, 0.0f);
    cam.roll = 20.0f * sinf(0.5f * pi * localTime + (float)jump);
    return cam;
}

void sceneWoodhead(float localTime, float, uint32_t flags, const Texture* target) {
    float band2Level = bandLevel[2];
    int band2Beats = beatCount[2];
    // theta makes a full backward turn per unit of localTime, with a wobble on top, and steers the
    // light around the y axis.
    float theta = pi - 2.0f * pi * localTime + sinf(4.0f * pi * localTime);
    Vec3 light = {sinf(theta), sinf(3.0f * pi * localTime), cosf(theta)};
    // With band 2 silent the brightness is 0.2.
    float brightness = brixSaturate(0.2f * band2Level + 0.2f);
    if (!(flags & SCENE_KEEP_FRAME)) brixBeginFrame(&colorBlack);

    Camera cam = woodheadCamera(localTime, band2Beats);
    currentTarget = target;
    if (!(flags & SCENE_KEEP_CAMERA)) brixApplyCamera(&cam);

    brixColor4f(brightness, brightness, brightness, 1.0f);
    // The push and pop keep the 100-fold scale on the sphere alone. It is drawn with no culling
    // and no depth, so it is seen from inside and stays behind the head and the crystals.
    brixPushMatrix();
    brixBindTexture(texForest, 0);
    brixScalef(100.0f, 100.0f, 100.0f);
    brixDrawMesh(meshSphere, BRIX_RF_NO_CULL | BRIX_RF_NO_DEPTH);
    brixPopMatrix();

    // These rotations are never popped, so the crystal loop below also runs inside them.
    brixRotatef(-60.0f * localTime, 0.0f, 1.0f, 0.0f);
    brixRotatef(180.0f, 0.0f, 0.0f, 1.0f);
    setTexGenPlanes(1, 0, 0, 1, 0, 1, 0, 1);
    setLightColour(light);
    brixBindLayers(texWhite, 0, texWoodheadNormals, 0, texMarble, BRIX_TU_OBJECT_LINEAR,
                   texWoodheadColors, 0, BRIX_COMBINE_DOT3, BRIX_COMBINE_MODULATE,
                   BRIX_COMBINE_MODULATE);
    brixSetFog(&colorBlack, 0.0f, 2.5f);
    brixDrawMesh(meshModel3, 0);

    // The crystals get a fog range of 20, eight times the head's 2.5, because they orbit 10 units
    // out.
    brixSetFog(&colorBlack, 0.0f, 20.0f);
    brixColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    brixBindTexture(texEnvi, BRIX_TU_SPHERE_MAP);
    // The five crystals sit 72 degrees apart on a circle of radius 10. The circle turns 60 degrees
    // per unit of localTime, and each crystal spins 360 degrees.
    for (int i = 0; i < 5; i++) {
        brixPushMatrix();
        brixRotatef(60.0f * localTime + 72.0f * i, 0.0f, 1.0f, 0.0f);
        brixTranslatef(10.0f, 0.0f, 0.0f);
        brixRotatef(360.0f * localTime, 0.0f, 1.0f, 0.0f);
        brixRotatef(180.0f, 1.0f, 0.0f, 0.0f);
        brixScalef(3.0f, 3.0f, 3.0f);
        brixTranslatef(0.0f, -0.25f, 0.0f);
        brixDrawMesh(meshModel7, BRIX_RF_BLEND_SCREEN | BRIX_RF_NO_DEPTH_WRITE | BRIX_RF_NO_CULL);
        brixPopMatrix();
    }
}
