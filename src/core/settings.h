// Display settings: chosen in the setup dialog and by the window that is opened, read by
// every drawing subsystem.
#pragma once

extern int screenWidth;
extern int screenHeight;
// Where the screen lies in its window: the window is the screen, unless the window was made
// larger than the GL draws; then the screen is the largest size the GL draws, its lower-left
// corner at (screenX, screenY) so that it is centred, and the window around it
// (windowPixelWidth x windowPixelHeight; 0: the screen's own size) is black.
extern int screenX, screenY;
extern int windowPixelWidth, windowPixelHeight;
extern int fullScreen;
extern int loopMusic;
extern int fsaaEnabled;
extern int displayModeIndex; // enumeration index of the chosen mode; -1 = current mode
extern float aspectRatio;    // 4/3, 16/10 or 16/9 (a window's own shape: any)
extern float aspectFactor;   // aspectRatio / (16/9): the height fraction the picture fills;
                             // above 1 the picture fills the height and 1 / aspectFactor
                             // of the width (a window wider than 16:9)
extern int screenTexWidth;   // power-of-two size of screen-sized textures
extern int screenTexHeight;

// Raised once the show runs; from then on the loading bar no longer draws.
extern int showStarted;

// The whole window's size in pixels: at least the screen and its corner.
int brixWindowPixelWidth();
int brixWindowPixelHeight();
// Sets aspectRatio and aspectFactor from a monitor aspect ratio.
void brixSetAspect(float ratio);
// The size in pixels of the 16:9 picture on the screen, unrounded: the screen's width by
// aspectFactor of its height, or, wider than 16:9, its height by 1 / aspectFactor of its
// width. Truncated, it is the picture's viewport.
float brixPictureWidth();
float brixPictureHeight();
// screenTexWidth and screenTexHeight for the current screen size and aspect: the
// power-of-two sizes that hold the 16:9 picture.
void brixSetScreenTextureSize();
