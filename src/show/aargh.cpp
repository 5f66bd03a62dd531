// A screaming head in the forest, seen through a narrow lens, with a tree growing beside
// it every two patterns.
#include <cmath>

#include "audio/music.h"
#include "mesh/mesh.h"
#include "render/camera.h"
#include "render/frame.h"
#include "show/content.h"
#include "show/scene_common.h"
#include "show/scenes.h"

using namespace scene;

Camera aarghCamera(float a, int n2) {
    int k = n2 + (int)a; // the camera jumps around the head at every beat and pattern
    Camera cam = brixDefaultCamera(2.0f);
    cam.eye = brixMakeVec3(1.7f * sinf((float)k), 1.5f, cosf((float)k));
    cam.target = brixMakeVec3(0.0f, 0.3f + 0.3f * sinf(2.637f * a + (float)k), 0.0f);
    cam.fov = 40.0f;
    cam.zNear = 0.1f;
    cam.zFar = 200.0f;
    cam.shift = brixMakeVec3(0.3f, 0.0f, 0.0f);
    cam.roll = 20.0f * sinf(0.5f * pi * a + (float)k);
    return cam;
}

void sceneAargh(float a, float, uint32_t flags, const Texture* target) {
    float L1 = bandLevel[1], L3 = bandLevel[3];
    int n2 = beatCount[2];
    Vec3 v = {0.5f * L1 - 0.5f, L3 - 0.5f, -1.0f};
    float s = (float)pow(fmod(0.5 * a, 1.0), 0.5); // growth phase, restarts every 2 patterns
    if (!(flags & SCENE_KEEP_FRAME)) brixBeginFrame(&colorBlack);

    Camera cam = aarghCamera(a, n2);
    currentTarget = target;
    if (!(flags & SCENE_KEEP_CAMERA)) brixApplyCamera(&cam);

    brixColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    brixPushMatrix();
    brixBindTexture(texForest, 0);
    brixScalef(100.0f, 100.0f, 100.0f);
    brixTranslatef(0.0f, 0.9f, 0.0f);
    brixDrawMesh(meshSphere, BRIX_RF_NO_CULL | BRIX_RF_NO_DEPTH);
    brixPopMatrix();

    brixRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    brixRotatef(180.0f, 0.0f, 0.0f, 1.0f);
    setTexGenPlanes(1, 0, 0, 1, 0, 1, 0, 1);
    setLightColour(v); // stays set for the tree too

    brixBindLayers(texNoiseBright, BRIX_TU_NEAREST | BRIX_TU_EYE_LINEAR, texAarghNormals, 0,
                   texMarble, BRIX_TU_OBJECT_LINEAR, texAarghColors, 0, BRIX_COMBINE_DOT3,
                   BRIX_COMBINE_MODULATE, BRIX_COMBINE_MODULATE);
    brixScaleTextureMatrix(0, 0.2f, 0.2f, 0.2f);
    float r1 = brixRandomFloat();
    float r2 = brixRandomFloat();
    float r3 = brixRandomFloat();
    brixTranslateTextureMatrix(0, r3, r2, r1);
    brixDrawMesh(meshModel5, 0);

    brixBindTexturePair(texNoiseBright, BRIX_TU_NEAREST | BRIX_TU_EYE_LINEAR, texTreeeNormals, 0,
                        BRIX_COMBINE_DOT3);
    brixScaleTextureMatrix(0, 0.2f, 0.2f, 0.2f);
    float r4 = brixRandomFloat();
    float r5 = brixRandomFloat();
    float r6 = brixRandomFloat();
    brixTranslateTextureMatrix(0, r6, r5, r4);
    brixRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    brixTranslatef(0.0f, 0.2f * s, -0.5f);
    float width = 0.1f + 0.3f * powf(s, 2.0f);
    brixScalef(width, 0.1f + 0.3f * powf(s, 0.5f), width);
    brixDrawMesh(meshModel6, 0);
}
