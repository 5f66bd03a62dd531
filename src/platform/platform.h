// The platform layer: everything the engine needs from the operating system, behind one
// small C-style interface. platform_sdl.cpp implements it with SDL2; a native backend
// can replace that file without touching the engine. Messages and key codes use the
// Win32 numbering so the window procedure reads the same on every backend.
#pragma once

#include <cstdint>

// Window messages.
enum {
    SYS_WM_DESTROY = 0x0002,
    SYS_WM_CLOSE = 0x0010,
    SYS_WM_QUIT = 0x0012,
    SYS_WM_KEYDOWN = 0x0100
};

// Virtual-key codes.
enum {
    SYS_VK_PAUSE = 0x13,
    SYS_VK_ESCAPE = 0x1B,
    SYS_VK_PRIOR = 0x21, // Page Up
    SYS_VK_NEXT = 0x22,  // Page Down
    SYS_VK_HOME = 0x24
};

struct SysWindow;
typedef void* SysGLContext;
typedef long (*SysWindowProc)(SysWindow* window, unsigned message, uintptr_t wParam,
                              intptr_t lParam);

struct SysMessage {
    SysWindow* window; // null for thread messages (quit)
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
};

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

enum { SYS_ICON_ERROR = 0x10, SYS_ICON_WARNING = 0x30 };

// Results of a display change, numbered as on Win32.
enum {
    SYS_DISP_CHANGE_SUCCESSFUL = 0,
    SYS_DISP_CHANGE_RESTART = 1,
    SYS_DISP_CHANGE_FAILED = -1,
    SYS_DISP_CHANGE_BADMODE = -2,
    SYS_DISP_CHANGE_NOTUPDATED = -3,
    SYS_DISP_CHANGE_BADFLAGS = -4
};

// A modal message box; the text also goes to stderr, so nothing is lost without a display.
void sysMessageBox(const char* text, const char* caption, int icon);

// Display modes of the primary display. index -1 is the current mode. Returns 1 and fills
// *mode, or 0 past the last mode.
int sysEnumDisplayMode(int index, SysDisplayMode* mode);

// Creates a window with a GL-capable surface of the given format; not yet shown.
// fullScreen: a borderless window covering the display (the caller switches the mode).
SysWindow* sysCreateWindow(const char* title, int x, int y, int width, int height,
                           int fullScreen, const SysPixelFormat* format, SysWindowProc proc);
// Switches the display of a full-screen window to the mode; SYS_DISP_CHANGE_* result.
int sysChangeDisplayMode(SysWindow* window, const SysDisplayMode* mode);
// Returns the display to the desktop's own mode; SYS_DISP_CHANGE_* result.
int sysRestoreDisplayMode();
void sysShowWindow(SysWindow* window);
// Destroys the window; its procedure receives SYS_WM_DESTROY first, as on Win32.
void sysDestroyWindow(SysWindow* window);
void sysShowCursor(int show);

SysGLContext sysCreateGLContext(SysWindow* window);
int sysMakeCurrent(SysWindow* window, SysGLContext context); // window null: release
void sysDeleteGLContext(SysGLContext context);
void sysSwapBuffers(SysWindow* window);
void* sysGLGetProcAddress(const char* name);

// Message queue: removes and returns the next message, 1 if there was one.
int sysPeekMessage(SysMessage* msg);
// Hands a message to its window's procedure (default handling included: a close request
// destroys the window).
void sysDispatchMessage(const SysMessage* msg);
void sysPostQuitMessage(int code);
// Default handling for messages a window procedure passes on.
long sysDefWindowProc(SysWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam);

void sysSleep(int milliseconds);
// Milliseconds of a monotonic clock.
double sysMilliseconds();
