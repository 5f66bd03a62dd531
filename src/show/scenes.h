// The five scenes of the show.
#pragma once

#include <cstdint>

#include "render/camera.h"
#include "render/texture.h"

// Scene flag bits; the timeline always passes 0.
enum : uint32_t {
    SCENE_KEEP_FRAME = 0x1, // do not begin the frame
    SCENE_KEEP_CAMERA = 0x2 // do not set the camera
};

void sceneTwisthead(float localTime, float showTime, uint32_t flags, const Texture* target);
void sceneTwirlface(float localTime, float showTime, uint32_t flags, const Texture* target);
void sceneWoodhead(float localTime, float showTime, uint32_t flags, const Texture* target);
void sceneTreehand(float localTime, float showTime, uint32_t flags, const Texture* target);
void sceneAargh(float localTime, float showTime, uint32_t flags, const Texture* target);

// The cameras of the scenes, from local time a, the band-2 beat count n2 and, for the
// opening, the show time b, band 1's level and the frame's random draw r.
Camera twistheadCamera(float a, float b, float L1, float r);
Camera twirlfaceCamera(float a, int n2);
Camera woodheadCamera(float a, int n2);
Camera treehandCamera(float a, int n2);
Camera aarghCamera(float a, int n2);
// The picture laid over the opening at show time b: the logo, the credits or none.
const Texture* twistheadOverlayImage(float b);
