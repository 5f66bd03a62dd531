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

// The cameras of the scenes, from the scene's local time and the band-2 beat count and,
// for the opening, the show time, band 1's level and the frame's random draw (the shake).
Camera twistheadCamera(float localTime, float showTime, float band1Level, float shake);
Camera twirlfaceCamera(float localTime, int band2Beats);
Camera woodheadCamera(float localTime, int band2Beats);
Camera treehandCamera(float localTime, int band2Beats);
Camera aarghCamera(float localTime, int band2Beats);
// The picture laid over the opening at a show time: the logo, the credits or none.
const Texture* twistheadOverlayImage(float showTime);
