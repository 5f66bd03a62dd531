// The show's frame: scene by music time, glow, tiles from pattern 18, grain.
#pragma once

#include <cstdint>

#include "audio/music.h"
#include "render/texture.h"

// Where the show's sections begin, in patterns of music time. The scenes, the tiles and
// the grain all read their moments from here.
struct ShowSections {
    float logo;        // the logo comes up over the opening
    float credits;     // the credits take its place
    float creditsEnd;  // and leave the opening to the head
    float middle;      // the opening ends: the four middle scenes take turns
    float tiles;       // the picture starts to dissolve into leaf tiles
    float tileScatter; // the tiles start to scatter with band 1
    float closing;     // the opening's head comes back, its camera no longer cutting
    float pullBack;    // the closing's camera pulls back
};
inline constexpr ShowSections showSections = {2.0f, 4.0f, 6.0f, 8.0f, 18.0f, 22.0f, 27.0f, 29.5f};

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
