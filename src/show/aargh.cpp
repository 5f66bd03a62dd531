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

// The eye sits on an ellipse round the origin (1.7 across in x, 1 in z) at height 1.5, and jump is
// its angle in radians, so each band 2 beat or each new whole unit of localTime moves the camera
// to a new place instead of gliding.
Camera aarghCamera(float localTime, int band2Beats) {
    int jump =
        band2Beats + (int)localTime; // the camera jumps around the head at every beat and pattern
    Camera cam = brixDefaultCamera(2.0f);
    cam.eye = brixMakeVec3(1.7f * sinf((float)jump), 1.5f, cosf((float)jump));
    cam.target = brixMakeVec3(0.0f, 0.3f + 0.3f * sinf(2.637f * localTime + (float)jump), 0.0f);
    cam.fov = 40.0f;
    cam.zNear = 0.1f;
    cam.zFar = 200.0f;
    cam.shift = brixMakeVec3(0.3f, 0.0f, 0.0f);
    // Roll swings up to 20 degrees either way with a period of 4 in localTime, its phase shifted
    // by each jump.
    cam.roll = 20.0f * sinf(0.5f * pi * localTime + (float)jump);
    return cam;
}

void sceneAargh(float localTime, float, uint32_t flags, const Texture* target) {
    float band1Level = bandLevel[1], band3Level = bandLevel[3];
    int band2Beats = beatCount[2];
    // A band level of 1 puts that light component at 0 and a level of 0 at -0.5.
    Vec3 light = {0.5f * band1Level - 0.5f, band3Level - 0.5f, -1.0f};
    float growth =
        (float)pow(fmod(0.5 * localTime, 1.0), 0.5); // growth phase, restarts every 2 patterns
    if (!(flags & SCENE_KEEP_FRAME)) brixBeginFrame(&colorBlack);

    Camera cam = aarghCamera(localTime, band2Beats);
    currentTarget = target;
    if (!(flags & SCENE_KEEP_CAMERA)) brixApplyCamera(&cam);

    brixColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The forest sphere is scaled by 100 and lifted 0.9 in scaled space, that is 90 units, and
    // drawn first with the no-cull and no-depth flags as the backdrop; the push and pop keep its
    // scale off the head and tree.
    brixPushMatrix();
    brixBindTexture(texForest, 0);
    brixScalef(100.0f, 100.0f, 100.0f);
    brixTranslatef(0.0f, 0.9f, 0.0f);
    brixDrawMesh(meshSphere, BRIX_RF_NO_CULL | BRIX_RF_NO_DEPTH);
    brixPopMatrix();

    // These rotations are never popped: they stay on the matrix for the tree, which adds its own
    // -90 degrees about x on top of them.
    brixRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    brixRotatef(180.0f, 0.0f, 0.0f, 1.0f);
    setTexGenPlanes(1, 0, 0, 1, 0, 1, 0, 1);
    setLightColour(light); // stays set for the tree too

    brixBindLayers(texNoiseBright, BRIX_TU_NEAREST | BRIX_TU_EYE_LINEAR, texAarghNormals, 0,
                   texMarble, BRIX_TU_OBJECT_LINEAR, texAarghColors, 0, BRIX_COMBINE_DOT3,
                   BRIX_COMBINE_MODULATE, BRIX_COMBINE_MODULATE);
    brixScaleTextureMatrix(0, 0.2f, 0.2f, 0.2f);
    // Read into separate variables so the three calls run in a fixed order, since C++ leaves
    // argument evaluation order unspecified; the noise layer gets a new random offset every frame.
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
    brixTranslatef(0.0f, 0.2f * growth, -0.5f);
    // At growth 0.5 the tree is 0.1 + 0.3 * 0.25 = 0.175 wide and 0.1 + 0.3 * 0.707, about 0.31,
    // tall; both run from 0.1 to 0.4 as growth goes from 0 to 1.
    float width = 0.1f + 0.3f * powf(growth, 2.0f);
    brixScalef(width, 0.1f + 0.3f * powf(growth, 0.5f), width);
    brixDrawMesh(meshModel6, 0);
}
