// The show window's procedure (developer keys) and the developer exports.
#pragma once

#include <cstdint>

#include "platform/platform.h"

enum { TICK_CAPACITY = 4096, CAMERA_KEY_CAPACITY = 1024 };

struct Splinept {
    int index;
    float x, y, z;
};

extern int ticktable[TICK_CAPACITY];
extern int tickCount;
extern Splinept camera[CAMERA_KEY_CAPACITY];
extern int cameraKeyCount;
extern int captureCounter;

long brixWindowProc(SysWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam);
// "ticks.inc" in the current directory.
void brixWriteTicks();
// "path.inc" in the current directory.
void brixWritePath();
// The window's framebuffer as "tuk%05i.bmp".
void brixCaptureFrame();
