// The opening and closing: a bump-mapped marble head in black fog, with the logo and the
// credits pulsing over it in the opening.
#include <cmath>

#include "audio/music.h"
#include "mesh/mesh.h"
#include "render/camera.h"
#include "render/frame.h"
#include "show/content.h"
#include "show/overlays.h"
#include "show/scene_common.h"
#include "show/scenes.h"

using namespace scene;

Camera twistheadCamera(float a, float b, float L1, float r) {
    float z = 1.2f + 0.3f * sinf(0.3f * pi * a);
    float e = b >= 29.5f ? b - 29.5f : 0.0f;
    // The camera cuts to a new point of its curve every half pattern from 2, every
    // quarter pattern from 4.
    int m = 0;
    if (a >= 4.0f)
        m = (int)(4.0f * a);
    else if (a >= 2.0f)
        m = (int)(2.0f * a);
    if (a < 1.0f)
        z += 1.0f - a;
    else if (a > 7.0f)
        z += a - 7.0f;
    z += e;
    if (b > 25.0f) m = 0; // the closing never jumps

    Camera cam = brixDefaultCamera(2.0f);
    cam.eye = brixMakeVec3(0.5f * sinf(pi * a + m), 0.8f * sinf(2.0f * a + m), -z);
    cam.target.x = 0.1f * r * brixSaturate(L1 - 1.0f); // the aim shakes when band 1 is loud
    cam.fov = 60.0f;
    return cam;
}

const Texture* twistheadOverlayImage(float b) {
    if (b >= 2.0f && b < 6.0f) return b < 4.0f ? texLogo : texCredits;
    return nullptr;
}

void sceneTwisthead(float a, float b, uint32_t flags, const Texture* target) {
    float L0 = bandLevel[0], L1 = bandLevel[1], L2 = bandLevel[2];
    Vec3 v = {2.0f * L1 - 2.0f, 1.0f - L0, -1.0f};
    if (!(flags & SCENE_KEEP_FRAME)) brixBeginFrame(&colorBlack);
    Camera cam = twistheadCamera(a, b, L1, brixRandomFloat());
    currentTarget = target;
    if (!(flags & SCENE_KEEP_CAMERA)) brixApplyCamera(&cam);

    setTexGenPlanes(1, 0, 0, 1, 0, 1, 0, 1);
    setLightColour(v);
    brixBindLayers(texWhite, 0, texTwistheadNormals, 0, texMarble, BRIX_TU_OBJECT_LINEAR, nullptr,
                   0, BRIX_COMBINE_DOT3, BRIX_COMBINE_MODULATE, BRIX_COMBINE_REPLACE);
    brixSetFog(&colorBlack, 0.5f, 1.5f);
    brixDrawMesh(meshModel1, 0);

    if (const Texture* image = twistheadOverlayImage(b)) {
        brixDrawImageOverlay(image, 0.0f, 1.0f, 2.0f - brixSaturate(L0 - 0.2f), 1.0f, 1.0f,
                             L0 - 1.0f, brixSaturate(0.5f * L2 + 0.2f),
                             BRIX_RF_BLEND_ADD | BRIX_RF_NO_DEPTH);
    }
}
