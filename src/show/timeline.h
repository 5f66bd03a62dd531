// The show's frame: scene by music time, glow, tiles from pattern 18, grain.
#pragma once

#include <cstdint>

#include "audio/music.h"
#include "render/texture.h"

// Scene flags: 0x1 do not begin the frame, 0x2 do not set the camera.
typedef void (*SceneFunction)(float localTime, float showTime, uint32_t flags,
                              const Texture* target);

// The scene for a music time and band-2 beat count, and its local time.
SceneFunction showSceneAt(float t, int beatCount2, float* localTime);
// One frame at one moment of the music, whoever keeps the clock (the live show, the
// recorder): the analysis at the moment's position, then the picture at its time.
void renderShowFrame(const MusicMoment& moment);
// Draws the frame for music time t from the current band levels and beat counts (the
// second half of renderShowFrame; offline renderers set the analysis themselves).
void renderShowFrameAt(float t);
