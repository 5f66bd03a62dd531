// The developer overlay: statistics and free text drawn with a 4 x 8 font.
#pragma once

#include "render/texture.h"

extern const unsigned int overlayFont[256];
extern unsigned char overlayAtlas[128 * 128];
extern unsigned char statsCanvas[128 * 128 * 4];
extern unsigned char textCanvas[128 * 128 * 4];
extern int statsLineCount;
extern int textLineCount;
extern Texture* statsTexture;
extern Texture* textTexture;

void brixInitOverlay();
// The statistics of the frame just drawn at `time` (patterns). With `held` set the picture is
// held (drawn once, then left on screen): "held" stands in place of the frame rate, and the
// time it stays held counts in no rate.
void brixDrawStatsOverlay(float time, int held);
void brixDrawTextOverlay();
void brixOverlayPrint(const char* text);
void brixOverlayPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void brixUploadRGBA(Texture* texture, unsigned char* pixels);
