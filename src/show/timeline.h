// The show's frame: scene by music time, glow, tiles from pattern 18, grain.
#pragma once

#include <cstdint>

#include "render/texture.h"

// Scene flags: 0x1 do not begin the frame, 0x2 do not set the camera.
typedef void (*SceneFunction)(float localTime, float showTime, uint32_t flags,
                              const Texture* target);

// The scene for a music time and band-2 beat count, and its local time.
SceneFunction showSceneAt(float t, int beatCount2, float* localTime);
// One frame: reads the clock, runs one analysis step, draws the frame for that moment.
void renderShowFrame();
// Draws the frame for music time t from the current band levels and beat counts (the
// second half of renderShowFrame; offline renderers set the analysis themselves).
void renderShowFrameAt(float t);
