// The program's spine: start-up, the main loop and shutdown, and the settings every
// subsystem reads.
#pragma once

#include <atomic>

// Raised (never lowered) by Escape, by the window's destruction and by the end of the
// music, which arrives on the audio thread; the main loop ends once it is non-zero.
extern std::atomic<int> quitCounter;
extern int showStarted;

// Display settings, chosen in the setup dialog and by the window that is opened.
extern int screenWidth;
extern int screenHeight;
extern int fullScreen;
extern int loopMusic;
extern int fsaaEnabled;
extern int displayModeIndex; // enumeration index of the chosen mode; -1 = current mode
extern float aspectRatio;    // 4/3, 16/10 or 16/9
extern float aspectFactor;   // aspectRatio / (16/9): the height fraction the picture fills
extern int screenTexWidth;   // power-of-two size of screen-sized textures
extern int screenTexHeight;

// Developer switches for the overlays; set by the build, off in the show.
extern int statsOverlayEnabled;
extern int textOverlayEnabled;

extern const float showBpm; // the music's tempo, 200 beats per minute

// Start-up up to the finished GL context and overlay (dialog, window, checks).
void brixStartup();
// The whole program: start-up, content, the show's main loop, shutdown. Returns 0.
int brixMain();
// Swaps the buffers of the window in use.
void brixSwapBuffers();
// End and sync notification of the music stream: a null data pointer (the end) raises
// quitCounter. May run on the audio thread; touches nothing else.
int brixMusicCallback(void* stream, void* data, int length, int user);
