// The window and its GL context: display modes, windows, contexts and swaps, and the
// hidden context that tools, benchmarks and the recorder draw into.
#pragma once

#include "platform/base.h"
#include "platform/events.h"

typedef void* SysGLContext;

struct SysDisplayMode {
    char deviceName[64];
    int width;
    int height;
    int bitsPerPixel; // as the desktop reports it: 24-bit colour in 32-bit pixels is 32
    int refreshRate;  // Hz; 0 when the display does not say
};

// What the window's GL framebuffer must offer.
struct SysPixelFormat {
    int colorBits;
    int alphaBits;
    int depthBits;
    int stencilBits;
    int samples; // 0: no multisampling
};

// Results of a display change, numbered as on Win32 (and SYS_UNAVAILABLE where the
// platform has no display modes to change).
enum {
    SYS_DISP_CHANGE_SUCCESSFUL = 0,
    SYS_DISP_CHANGE_RESTART = 1,
    SYS_DISP_CHANGE_FAILED = -1,
    SYS_DISP_CHANGE_BADMODE = -2,
    SYS_DISP_CHANGE_NOTUPDATED = -3,
    SYS_DISP_CHANGE_BADFLAGS = -4
};

// Whether the program can show windows. 1 when a display is there (or the caller chose a
// headless video driver itself); 0 with the reason in why ("cannot open the display
// \":1\"") when there is none and the system would fall back to one that shows nothing.
int sysDisplayAvailable(char* why, int whySize);

// Display modes of the primary display. index -1 is the current mode. Returns 1 and fills
// *mode, or 0 past the last mode.
int sysEnumDisplayMode(int index, SysDisplayMode* mode);

// Creates a window with a GL-capable surface of the given format; not yet shown.
// fullScreen: a borderless window covering the display (the caller switches the mode).
// Otherwise the user may resize the window: its procedure hears SYS_WM_SIZE.
SysWindow* sysCreateWindow(const char* title, int x, int y, int width, int height, int fullScreen,
                           const SysPixelFormat* format, SysWindowProc proc);
// Switches the display of a full-screen window to the mode; SYS_DISP_CHANGE_* result, or
// SYS_UNAVAILABLE on a platform without display modes.
int sysChangeDisplayMode(SysWindow* window, const SysDisplayMode* mode);
// Returns the display to the desktop's own mode; SYS_DISP_CHANGE_* result.
int sysRestoreDisplayMode();
void sysShowWindow(SysWindow* window);
// Destroys the window; its procedure receives SYS_WM_DESTROY first, as on Win32. The
// display mode stays in force: where a mode belongs to a window (SDL), a full-screen window
// stays on screen, with no events of its own, until the next window is shown or the mode
// is restored.
void sysDestroyWindow(SysWindow* window);
void sysShowCursor(int show);

SysGLContext sysCreateGLContext(SysWindow* window);
int sysMakeCurrent(SysWindow* window, SysGLContext context); // window null: release
void sysDeleteGLContext(SysGLContext context);
void sysSwapBuffers(SysWindow* window);
// Whether swaps of the current context wait for the display's refresh (1) or not (0).
// 1 when the driver took the setting, SYS_UNAVAILABLE when it does not offer it.
int sysSetSwapInterval(int interval);
void* sysGLGetProcAddress(const char* name);

// A hidden width x height window with a current GL context and no display needed where
// the backend can manage without one; samples > 0 asks for a multisample framebuffer of
// that many samples. 1 on success, 0 when no GL context can be had (also where the
// platform has no hidden contexts).
int sysOpenHeadless(int width, int height, int samples);
