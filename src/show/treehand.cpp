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

Camera treehandCamera(float a, int n2) {
    // The swing phases jump at every band-2 beat and every whole pattern.
    float Z = 4.0f + sinf(1.5f * pi * a);
    int k = (int)((float)n2 + a);
    Camera cam = brixDefaultCamera(2.0f);
    cam.eye = brixMakeVec3(Z * sinf(0.472f * a + 0.25f * (float)k),
                           3.0f * sinf(0.971f * a + (float)k) - 1.0f, -5.0f);
    cam.target = brixMakeVec3(0.0f, -1.0f, -0.5f);
    cam.fov = 60.0f;
    cam.zNear = 0.1f;
    cam.zFar = 50.0f;
    cam.shift = brixMakeVec3(-0.2f, 0.0f, 0.0f);
    cam.roll = 20.0f * sinf(0.5f * pi * a + (float)k);
    return cam;
}

void sceneTreehand(float a, float, uint32_t flags, const Texture* target) {
    float L0 = bandLevel[0], L2 = bandLevel[2];
    int n2 = beatCount[2];
    Vec3 v = {sinf(2.0f * pi * a + pi * L2), cosf(2.0f * pi * a + pi * L2), 0.5f * L0 - 1.0f};
    if (!(flags & SCENE_KEEP_FRAME)) brixBeginFrame(&colorBlack);

    Camera cam = treehandCamera(a, n2);
    currentTarget = target;
    if (!(flags & SCENE_KEEP_CAMERA)) brixApplyCamera(&cam);

    brixSetFog(&colorBlack, 0.0f, 5.0f);
    brixPushMatrix();
    brixBindTexture(texMarble, 0);
    // The grid lies in its x-z plane: stand it upright 2.5 units behind the origin.
    brixRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    brixTranslatef(0.0f, 2.5f, 2.5f);
    brixDrawMesh(meshPlane, BRIX_RF_NO_CULL);
    brixDisable(BRIX_CAP_FOG);
    brixColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    brixBindTexture(texCrack, 0);
    brixSetRenderFlags(BRIX_RF_BLEND_MULTIPLY | BRIX_RF_NO_DEPTH | BRIX_RF_NO_CULL);
    static const float cracks[4][5] = {
        {0, 0, -7, 0, -7}, {1, 0, 7, 0, -7}, {1, 1, 7, 0, 7}, {0, 1, -7, 0, 7}};
    texturedPolygon(cracks);
    brixPopMatrix();

    brixRotatef(180.0f, 0.0f, 0.0f, 1.0f);
    setTexGenPlanes(1, 0, 0, 1, 0, 0, 1, 1);
    setLightColour(v);
    brixBindLayers(texNoiseDark, BRIX_TU_NEAREST | BRIX_TU_EYE_LINEAR, texTreehandNormals, 0,
                   texMarble, BRIX_TU_OBJECT_LINEAR, nullptr, 0, BRIX_COMBINE_DOT3,
                   BRIX_COMBINE_MODULATE, BRIX_COMBINE_REPLACE);
    brixScaleTextureMatrix(0, 0.2f, 0.2f, 0.2f);
    float r1 = brixRandomFloat();
    float r2 = brixRandomFloat();
    float r3 = brixRandomFloat();
    brixTranslateTextureMatrix(0, r3, r2, r1);
    brixScaleTextureMatrix(2, 0.3f, 0.3f, 0.3f);
    brixSetFog(&colorBlack, 0.0f, 8.0f);
    brixDrawMesh(meshModel4, 0);
}
