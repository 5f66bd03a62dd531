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
#include "show/timeline.h"

using namespace scene;

Camera twistheadCamera(float localTime, float showTime, float band1Level, float shake) {
    float distance = 1.2f + 0.3f * sinf(0.3f * pi * localTime);
    float pullBack = showTime >= showSections.pullBack ? showTime - showSections.pullBack : 0.0f;
    // The camera cuts to a new point of its curve every half pattern from 2, every
    // quarter pattern from 4.
    int cut = 0;
    if (localTime >= 4.0f)
        cut = (int)(4.0f * localTime);
    else if (localTime >= 2.0f)
        cut = (int)(2.0f * localTime);
    if (localTime < 1.0f)
        distance += 1.0f - localTime;
    else if (localTime > 7.0f)
        distance += localTime - 7.0f;
    distance += pullBack;
    if (showTime >= showSections.closing) cut = 0; // the closing never cuts

    Camera cam = brixDefaultCamera(2.0f);
    cam.eye = brixMakeVec3(0.5f * sinf(pi * localTime + cut), 0.8f * sinf(2.0f * localTime + cut),
                           -distance);
    cam.target.x =
        0.1f * shake * brixSaturate(band1Level - 1.0f); // the aim shakes when band 1 is loud
    cam.fov = 60.0f;
    return cam;
}

const Texture* twistheadOverlayImage(float showTime) {
    if (showTime >= showSections.logo && showTime < showSections.creditsEnd)
        return showTime < showSections.credits ? texLogo : texCredits;
    return nullptr;
}

void sceneTwisthead(float localTime, float showTime, uint32_t flags, const Texture* target) {
    float band0Level = bandLevel[0], band1Level = bandLevel[1], band2Level = bandLevel[2];
    Vec3 light = {2.0f * band1Level - 2.0f, 1.0f - band0Level, -1.0f};
    if (!(flags & SCENE_KEEP_FRAME)) brixBeginFrame(&colorBlack);
    Camera cam = twistheadCamera(localTime, showTime, band1Level, brixRandomFloat());
    currentTarget = target;
    if (!(flags & SCENE_KEEP_CAMERA)) brixApplyCamera(&cam);

    setTexGenPlanes(1, 0, 0, 1, 0, 1, 0, 1);
    setLightColour(light);
    brixBindLayers(texWhite, 0, texTwistheadNormals, 0, texMarble, BRIX_TU_OBJECT_LINEAR, nullptr,
                   0, BRIX_COMBINE_DOT3, BRIX_COMBINE_MODULATE, BRIX_COMBINE_REPLACE);
    brixSetFog(&colorBlack, 0.5f, 1.5f);
    brixDrawMesh(meshModel1, 0);

    if (const Texture* image = twistheadOverlayImage(showTime)) {
        brixDrawImageOverlay(image, 0.0f, 1.0f, 2.0f - brixSaturate(band0Level - 0.2f), 1.0f, 1.0f,
                             band0Level - 1.0f, brixSaturate(0.5f * band2Level + 0.2f),
                             BRIX_RF_BLEND_ADD | BRIX_RF_NO_DEPTH);
    }
}
