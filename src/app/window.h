// The show's window, its GL context and the display mode.
#pragma once

#include "platform/platform.h"

extern SysWindow* mainWindow;
extern SysGLContext mainContext;
extern SysWindow* msWindow; // the multisample window that replaces mainWindow
extern SysGLContext msContext;
extern int recreatingWindow; // 1 while mainWindow is destroyed to make room for msWindow
// A window of this size instead of the mode's, in windowed mode only (--mode without the
// dialog); 0 x 0: the mode's size.
extern int windowWidth;
extern int windowHeight;
// The aspect is the window's own shape and follows its size (a window without --aspect).
extern int aspectFollowsWindow;

// Fatal when the window in use has no framebuffer to draw into (its driver could not
// allocate one of its size): said before the loading, not after it.
void brixCheckWindowFramebuffer();
// Fatal, naming the limit, when a window of this size is more than the GL driver can
// draw into or keep in a texture; asked of a small probe window before anything of that
// size exists. Sizes up to 2048 pass without asking.
void brixCheckWindowSize(int width, int height, int depthBits);
// Opens the first window at the mode displayModeIndex names (switching the display in
// full-screen mode) with a current GL context. Null on failure.
SysWindow* brixCreateWindow(int fullScreen, int depthBits, const char* title, int x, int y,
                            SysWindowProc proc);
// Replaces the first window by a 4-sample one. 1 on success, 0 on failure; a driver with no
// such format is fatal.
int brixCreateMultisampleWindow(int fullScreen, int depthBits, const char* title, int x, int y,
                                SysWindowProc proc);
// Tears down the window in use and returns the display to the desktop's mode. Safe in
// any state, also before any window exists and more than once.
void brixRestoreDisplay();
// Fatal unless the current context has at least 24 colour bits.
void brixCheckColorDepth();
// The text shown for a failed display restore.
const char* brixDisplayChangeName(int result);
