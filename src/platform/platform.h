// The platform contract: everything the engine needs from the operating system, behind
// one flat C-style interface of `sys*` functions. Each backend implements all of it in its
// own folder (sdl/: SDL2 + GTK, win32/: Win32 + WGL); CMake's BRIX_PLATFORM picks one.
// platform_template.cpp states what every function must do. Messages and key codes use the
// Win32 numbering so the window procedure reads the same on every backend. Nothing above
// this layer includes a system header.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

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
SysWindow* sysCreateWindow(const char* title, int x, int y, int width, int height, int fullScreen,
                           const SysPixelFormat* format, SysWindowProc proc);
// Switches the display of a full-screen window to the mode; SYS_DISP_CHANGE_* result.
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
// 1 when the driver took the setting, 0 when it does not offer it.
int sysSetSwapInterval(int interval);
void* sysGLGetProcAddress(const char* name);

// Message queue: removes and returns the next message, 1 if there was one.
int sysPeekMessage(SysMessage* msg);
// Hands a message to its window's procedure (default handling included: a close request
// destroys the window).
void sysDispatchMessage(const SysMessage* msg);
void sysPostQuitMessage(int code);
// Default handling for messages a window procedure passes on.
long sysDefWindowProc(SysWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam);

// Makes the system's requests to stop (SIGTERM, SIGINT, SIGHUP) raise *counter by one
// each, from whatever thread they arrive on; nothing else runs in the handler. A second
// request ends the process at once, as the signal's default action would.
void sysCatchStopRequests(std::atomic<int>* counter);

void sysSleep(int milliseconds);

// Helper processes that a backend starts from the program's own executable (the SDL
// backend's display guardian, which restores the display mode after an abnormal end).
// main calls this first: when argv names such a helper it runs it and returns its exit
// code; otherwise it returns -1 at once.
int sysRunHelper(int argc, char** argv);

// The folder of the running program's executable, without a trailing separator, into
// out (size bytes, NUL-terminated, UTF-8). Its length, or 0 when it cannot be told or does
// not fit.
int sysExecutableDir(char* out, int size);

// Whether the program can show windows. 1 when a display is there (or the caller chose a
// headless video driver itself); 0 with the reason in why ("cannot open the display
// \":1\"") when there is none and the system would fall back to one that shows nothing.
int sysDisplayAvailable(char* why, int whySize);

// ---------------------------------------------------------------------------------------
// Files. Paths are UTF-8 on every backend (Win32 converts them to UTF-16 at the call).

// Opens a regular file for reading ("rb") without ever blocking: a FIFO, a directory or a
// device is refused at once. Null on failure, with the reason in why: what the path is
// ("a directory", "a FIFO (named pipe)") or the system's text ("No such file or directory").
FILE* sysOpenFile(const char* path, char* why, int whySize);
// Milliseconds of a monotonic clock.
double sysMilliseconds();

// ---------------------------------------------------------------------------------------
// Headless rendering, for tools, benchmarks and tests.

// A hidden width x height window with a current GL context and no display needed where
// the backend can manage without one; samples > 0 asks for a multisample framebuffer of
// that many samples. 1 on success, 0 when no GL context can be had.
int sysOpenHeadless(int width, int height, int samples);

// ---------------------------------------------------------------------------------------
// Console programs (the recorder).

// 1 when the standard error stream is a terminal (a progress line may rewrite itself).
int sysStderrIsTerminal();
// A write to a pipe whose reader has gone fails with an error instead of ending the
// process (SIGPIPE ignored where there is one): a closed stderr must not cut a recording.
void sysIgnoreBrokenPipe();

// ---------------------------------------------------------------------------------------
// Audio output.
// The audio output device: one stereo float device, fed by a fill function on the
// device's own thread.

// Writes `frames` interleaved stereo float frames to `out`. Runs on the audio thread.
typedef void (*SysAudioFill)(void* user, float* out, int frames);

struct SysAudioDevice;

struct SysAudioFormat {
    int rate;         // frames per second
    int bufferFrames; // frames asked for by each fill call
    // Frames that the device still plays from earlier fills before the first frame of a
    // fill just returned is heard. 0 for drivers that play a buffer as soon as it is
    // filled (SDL's dummy and disk drivers); one buffer for sound servers and cards.
    int latencyFrames;
};

// Why an open failed.
enum {
    SYS_AUDIO_OK = 0,
    SYS_AUDIO_NO_DRIVER = 1, // no audio driver could start
    SYS_AUDIO_NO_DEVICE = 2, // the driver started but no output device opened
    SYS_AUDIO_BAD_FORMAT = 3 // the device cannot take stereo output
};

// Opens the default output device, paused (it plays silence and never calls fill).
// Returns null and sets *error on failure; fills *format with what was obtained.
SysAudioDevice* sysOpenAudio(int rate, int bufferFrames, SysAudioFill fill, void* user,
                             SysAudioFormat* format, int* error);
// Starts or stops calling fill; a paused device plays silence.
void sysPauseAudio(SysAudioDevice* device, int paused);
// Holds off the fill function while the caller changes what it reads. Keep it short.
void sysLockAudio(SysAudioDevice* device);
void sysUnlockAudio(SysAudioDevice* device);
// Stops the device (waiting for a fill in progress to return) and frees it.
void sysCloseAudio(SysAudioDevice* device);
// The name of the audio driver in use, or "" when none is.
const char* sysAudioDriverName();
// silent 1: the opens that follow give a silent device that takes its buffers at the pace
// of real time (a machine without sound still plays the show at its speed); 0: the
// system's default output again.
void sysSetSilentAudio(int silent);

// ---------------------------------------------------------------------------------------
// Modal dialogs: the engine describes the dialog (caption, picture, controls with ids,
// positions in dialog units) and handles its messages in a procedure, as a Win32 dialog
// resource and procedure would; the backend builds it from the system's own toolkit and
// runs it. The operations mirror the list-box and check-box
// messages, and each reports failure so the caller can name the step that failed.

struct SysDialog;
struct SysControl;

enum SysControlKind {
    SYS_CONTROL_LIST,           // single-selection list of strings, each with an int of data
    SYS_CONTROL_CHECK,          // check box
    SYS_CONTROL_BUTTON,         // push button
    SYS_CONTROL_DEFAULT_BUTTON, // push button pressed by Enter
    SYS_CONTROL_LABEL           // static text, left-aligned; never focused
};

struct SysControlTemplate {
    int id;
    SysControlKind kind;
    const char* text;
    int x, y, width, height; // dialog units: 1/4 of the font's average width, 1/8 of its height
    int tabStop;             // reached with Tab, in template order
};

struct SysDialogTemplate {
    const char* caption;
    int width, height; // dialog units
    // A picture painted at (pictureX, pictureY) pixels; the procedure draws it on
    // SYS_DLG_PAINT with sysDialogDrawPicture.
    int pictureX, pictureY, pictureWidth, pictureHeight;
    const SysControlTemplate* controls;
    int controlCount;
};

// Dialog messages, numbered as on Win32.
enum {
    SYS_DLG_DESTROY = 0x0002,
    SYS_DLG_PAINT = 0x000F,
    SYS_DLG_INIT = 0x0110,
    SYS_DLG_COMMAND = 0x0111 // id: the control; SYS_DLG_CANCEL for Escape
};
enum { SYS_DLG_CANCEL = 2 };

// id is the control of a command, 0 otherwise. The result is the procedure's own, as on
// Win32; the platform does not use it.
typedef int (*SysDialogProc)(SysDialog* dialog, unsigned message, int id);

// Runs the dialog modally until the procedure calls sysEndDialog, and returns that result.
// When this returns the dialog is destroyed and the display server is done with it, so
// the show's window never appears beside it. -1 when the dialog cannot be shown at all (no
// display).
int sysDialogBox(const SysDialogTemplate* dialogTemplate, SysDialogProc proc);
void sysEndDialog(SysDialog* dialog, int result);

// The control with this id, or null.
SysControl* sysDialogControl(SysDialog* dialog, int id);

// List controls. Items stay in the order they are added.
int sysListAddString(SysControl* list, const char* text);      // the item's position, -1 on failure
int sysListSetItemData(SysControl* list, int item, int data);  // 1, or 0 on failure
int sysListSetCurSel(SysControl* list, int item);              // 1, or 0 on failure
int sysListGetCurSel(SysControl* list);                        // -1 when nothing is selected
int sysListGetItemData(SysControl* list, int item, int* data); // 1, or 0 on failure
int sysListCount(SysControl* list);

// Check boxes.
void sysCheckSet(SysControl* check, int checked);
int sysCheckGet(SysControl* check);

// Only while handling SYS_DLG_PAINT: draws width x height RGB pixels (top row first) at
// the template's picture position. 1, or 0 on failure.
int sysDialogDrawPicture(SysDialog* dialog, const unsigned char* rgb, int width, int height);

// ---------------------------------------------------------------------------------------
// Libraries loaded at run time, for features that only some runs need (the recorder's
// encoders), so the show starts without them.

struct SysLibrary;

// Loads a library by file name or path; null on failure, with the system's reason in why.
SysLibrary* sysOpenLibrary(const char* name, char* why, int whySize);
// The address of the library's exported symbol of that name, or null when it has none.
void* sysLibrarySymbol(SysLibrary* library, const char* name);
// Unloads the library; addresses taken from it are no longer valid.
void sysCloseLibrary(SysLibrary* library);
