/*
 * Global display settings, with helpers that derive sizes from them: the 16:9 picture size comes
 * from the screen size and aspectFactor, and the screen texture sizes come from that.
 */
#include "core/settings.h"

#include "core/math.h"

int screenWidth = 640;
int screenHeight = 480;
int screenX = 0, screenY = 0;
int windowPixelWidth = 0, windowPixelHeight = 0;
int fullScreen = 1;
int loopMusic = 0;
int fsaaEnabled = 0;
int displayModeIndex = -1;
float aspectRatio = 4.0f / 3.0f;
float aspectFactor = 0.75f;
int screenTexWidth = 0;
int screenTexHeight = 0;
int showStarted = 0;

int brixWindowPixelWidth() {
    return windowPixelWidth > screenX + screenWidth ? windowPixelWidth : screenX + screenWidth;
}

int brixWindowPixelHeight() {
    return windowPixelHeight > screenY + screenHeight ? windowPixelHeight : screenY + screenHeight;
}

void brixSetAspect(float ratio) {
    aspectRatio = ratio;
    // 4/3 gives 0.75, 16/10 gives 0.9 and 16/9 gives 1.
    aspectFactor = ratio / (16.0f / 9.0f);
}

float brixPictureWidth() {
    return aspectFactor > 1.0f ? (float)screenWidth / aspectFactor : (float)screenWidth;
}

float brixPictureHeight() {
    return aspectFactor > 1.0f ? (float)screenHeight : screenHeight * aspectFactor;
}

void brixSetScreenTextureSize() {
    // At 640 x 480 and 4/3 the picture is 640 x 360, so the textures are 1024 x 512.
    screenTexWidth = brixPow2Size((int)brixPictureWidth());
    screenTexHeight = brixPow2Size((int)brixPictureHeight());
}
