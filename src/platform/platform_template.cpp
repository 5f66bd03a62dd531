/**********************************************************************************************
 * BRIX platform backend template: what every backend of src/platform/platform.h must do.
 *
 * Platform:      <name the system and toolkit here, e.g. "Win32 + WGL">
 * Limitations:   <what this backend cannot do, and what it does instead>
 * Dependencies:  <system libraries it links; nothing else may be needed at run time>
 *
 * How to add a backend: copy this file to src/platform/<name>/platform_<name>.cpp, fill in
 * every function (audio and dialog may go in files of their own in that folder), list its
 * sources as BRIX_PLATFORM_SOURCES_<name> and its libraries in the root CMakeLists.txt, and
 * build with -DBRIX_PLATFORM=<name>. All of the backend's state lives in the one static
 * record below; system headers are included only inside the backend's folder.
 *
 * Stubs: an operation this template (or a backend) does not have answers SYS_UNAVAILABLE
 * where its result can say so, as the stubs below do, instead of pretending to succeed.
 *
 * This file is documentation that compiles: it is never part of a build.
 **********************************************************************************************/
#include "platform/platform.h"

struct SysWindow {
    SysWindowProc proc; // the engine's window procedure: every message ends up here
    int fullScreen;
};

// Everything the backend keeps between calls.
static struct {
    SysWindow* windows[8]; // open windows, to route system events to their procedures
    SysMessage posted[16]; // messages posted by the backend itself (quit, destroy)
    int postedCount;
    int headless; // 1 once sysOpenHeadless made its hidden context current
} platform;

// Shows a modal box with an OK button (icon: SYS_ICON_ERROR or SYS_ICON_WARNING), titled
// with the caption, and also writes "caption: error: text" (or "warning") to stderr, so
// nothing is lost when no box can appear. The text may hold several lines. It must appear
// above a full-screen show window and also before any window exists.
// Where the platform cannot wait inside a call, only the stderr copy.
void sysMessageBox(const char*, const char*, int) {}

// The same without waiting: shows the box and returns; done (when not null) is called
// with 1 once the box is closed. A backend whose boxes are modal may show it to the end
// inside this call and complete before returning.
void sysMessageBoxAsync(const char* text, const char* caption, int icon, SysDialogDone done,
                        void* user) {
    sysMessageBox(text, caption, icon);
    if (done) done(user, 1);
}

// Fills *mode with the primary display's mode number `index` (-1: the current desktop mode)
// and returns 1; 0 past the last. bitsPerPixel as Windows reports it (32 for 24-bit colour).
int sysEnumDisplayMode(int, SysDisplayMode*) {
    return 0;
}

// Creates a hidden window of the size whose GL surface offers `format` (colour, alpha,
// depth, stencil bits and multisamples, all at least as asked); null when no such pixel
// format exists. fullScreen: borderless at (0, 0); the caller switches the mode.
SysWindow* sysCreateWindow(const char*, int, int, int, int, int, const SysPixelFormat*,
                           SysWindowProc) {
    return nullptr;
}

// Switches the display to `mode` for a full-screen window; a SYS_DISP_CHANGE_* result, or
// SYS_UNAVAILABLE where the platform has no display modes to switch.
int sysChangeDisplayMode(SysWindow*, const SysDisplayMode*) {
    return SYS_UNAVAILABLE;
}

// Puts the desktop's own mode back; safe when nothing was changed. SYS_DISP_CHANGE_*.
int sysRestoreDisplayMode() {
    return SYS_DISP_CHANGE_SUCCESSFUL;
}

// Shows the window, raised and focused, so that it receives the keyboard.
void sysShowWindow(SysWindow*) {}

// Sends SYS_WM_DESTROY to the window's procedure, then destroys the window. The display
// mode stays in force: where a mode belongs to a window, a full-screen window stays on
// screen (no events of its own) until the next window is shown or the mode is restored.
void sysDestroyWindow(SysWindow*) {}

// Shows or hides the mouse cursor over the show's windows.
void sysShowCursor(int) {}

// A GL context for the window's surface (compatibility profile: the engine is GL 1.x).
SysGLContext sysCreateGLContext(SysWindow*) {
    return nullptr;
}

// Makes the context current on the window (window null: releases the current one). 1 / 0.
int sysMakeCurrent(SysWindow*, SysGLContext) {
    return 0;
}

// Deletes a context that is no longer current. Null is ignored.
void sysDeleteGLContext(SysGLContext) {}

// Presents the back buffer. Null is ignored.
void sysSwapBuffers(SysWindow*) {}

// Vertical sync for the context current on this thread: 1 makes every swap wait for the
// display's next refresh, 0 lets swaps go as fast as the GL draws (for measuring frame
// rates). Returns 1 when the driver accepted the setting, 0 when it refused it, and
// SYS_UNAVAILABLE when it has no such control (then swaps stay as the driver has them, and
// the show runs on). Called once after the show's context (the multisample one, if any) is
// current.
// Win32: wglSwapIntervalEXT from WGL_EXT_swap_control, fetched with wglGetProcAddress.
int sysSetSwapInterval(int) {
    return SYS_UNAVAILABLE;
}

// The address of a GL entry point of the current context, or null.
void* sysGLGetProcAddress(const char*) {
    return nullptr;
}

// Takes the next message off the queue without waiting: system events translated to
// SYS_WM_* messages with SYS_VK_* keys, and posted ones. 1 if there was one.
int sysPeekMessage(SysMessage*) {
    return platform.postedCount > 0;
}

// Hands a message to its window's procedure (SYS_WM_QUIT has no window and goes nowhere).
void sysDispatchMessage(const SysMessage*) {}

// Posts SYS_WM_QUIT (wParam: code) to the queue.
void sysPostQuitMessage(int) {}

// Default handling: SYS_WM_CLOSE destroys the window; everything else returns 0.
long sysDefWindowProc(SysWindow*, unsigned, uintptr_t, intptr_t) {
    return 0;
}

// The system's requests to stop the program (SIGTERM, SIGINT and SIGHUP on POSIX, a
// console's Ctrl-C or a session's end elsewhere) each raise *counter by one and do nothing
// else; a second request ends the process at once.
void sysCatchStopRequests(std::atomic<int>*) {}

// Sleeps at least this long. Tests and tools only: nothing in the engine or the show waits.
void sysSleep(int) {}

// Owns the program's loop: calls app->init once; then, until a frame's result lacks
// SYS_FRAME_CONTINUE, takes each waiting message (app->event, then sysDispatchMessage) and
// calls app->frame whenever none waits; after a frame with SYS_FRAME_IDLE it may wait a
// little or for the next message. Then app->shutdown, whose result it returns. A platform
// whose system calls the program once a frame (a browser's animation frame, a mobile
// host's display link) registers these callbacks there and returns; completions of
// dialogs and boxes then arrive between frames.
int sysRun(const SysAppCallbacks* app) {
    app->init(app->user);
    while (app->frame(app->user) & SYS_FRAME_CONTINUE) {
    }
    return app->shutdown(app->user);
}

// Runs a helper process of the backend when argv names one, returning its exit code;
// otherwise -1 at once (main calls it first). A backend whose display modes do not outlive
// the process needs none: Win32 puts the registry's mode back itself when a program that
// switched with CDS_FULLSCREEN ends, however it ends.
int sysRunHelper(int, char**) {
    return -1;
}

// The folder that holds the running program's executable file, as an absolute path with
// no trailing separator, written NUL-terminated into out (size bytes). Returns the
// length, or 0 when the system cannot tell or the path does not fit (out is then "").
// The show looks for datafile.dat there first, so it starts from any working directory.
// Not the working directory, and not argv[0], which may be a bare name found on PATH.
// Win32: GetModuleFileNameW(NULL, ...), converted to UTF-8, cut at the last backslash.
int sysExecutableDir(char* out, int size) {
    if (size > 0) out[0] = '\0';
    return 0;
}

// 1 when windows can appear on a display. 0, with "cannot open the display ..." in why,
// when there is none: a backend that would quietly fall back to a driver that shows
// nothing (SDL's offscreen one) must say so instead, unless the user chose that driver.
int sysDisplayAvailable(char* why, int whySize) {
    if (whySize > 0) snprintf(why, (size_t)whySize, "cannot open the display");
    return 0;
}

// Opens a regular file for reading ("rb"), UTF-8 path. Must not block: a FIFO with no
// writer would hold open() forever, so a backend opens without blocking and looks at what
// it got before it hands out a stream. Anything but a regular file is refused with what it
// is ("a directory", "a FIFO (named pipe)", "a device"); other failures carry the
// system's reason. Win32: the path through MultiByteToWideChar and _wfopen.
FILE* sysOpenFile(const char*, char* why, int whySize) {
    if (whySize > 0) snprintf(why, (size_t)whySize, "cannot be opened");
    return nullptr;
}

// Milliseconds of a monotonic clock with sub-millisecond resolution.
double sysMilliseconds() {
    return 0.0;
}

// A hidden width x height GL context made current, needing no display where possible, with
// a multisample framebuffer of `samples` samples when samples > 0 (as the dialog's 4x). 1 / 0.
int sysOpenHeadless(int, int, int) {
    return 0;
}

// Whether stderr is a terminal.
int sysStderrIsTerminal() {
    return 0;
}

// Writes to a pipe whose reader has gone fail with an error instead of ending the process
// (on POSIX: SIGPIPE ignored).
void sysIgnoreBrokenPipe() {}

// Opens the default output device as stereo float at `rate` (or the nearest it takes, said
// in *format), paused; fill is then called on the device's thread. Null and *error on failure.
// latencyFrames must count what the device buffers beyond the fill just returned, so that
// the music clock matches what is heard. A silent device that consumes samples in real
// time must be available for headless runs.
SysAudioDevice* sysOpenAudio(int, int, SysAudioFill, void*, SysAudioFormat*, int* error) {
    *error = SYS_AUDIO_NO_DRIVER;
    return nullptr;
}

// Starts (0) or stops (1) calling fill; a paused device plays silence.
void sysPauseAudio(SysAudioDevice*, int) {}

// After a seek: drops what the device holds ahead of what is heard, so that the next fill is
// heard next. A device that holds no more than a buffer or two ahead may do nothing.
void sysFlushAudio(SysAudioDevice*) {}

// Holds off the fill function until the matching unlock.
void sysLockAudio(SysAudioDevice*) {}
void sysUnlockAudio(SysAudioDevice*) {}

// Stops the device, waiting for a fill in progress, and frees it.
void sysCloseAudio(SysAudioDevice*) {}

// The name of the audio driver in use, or "".
const char* sysAudioDriverName() {
    return "";
}

// From now on sysOpenAudio gives (silent 1) or no longer gives (0) the silent device: no
// sound reaches the system, fill is called buffer by buffer at the pace of real time,
// latencyFrames 0. --no-sound uses it on a machine without an output device.
void sysSetSilentAudio(int) {}

// Builds the dialog from the template with the system's own controls (tab order and
// default button as the template says; SYS_CONTROL_LABEL is static text that takes no
// focus and no commands, placed like any other control), sends SYS_DLG_INIT, then SYS_DLG_PAINT
// when the picture needs drawing and SYS_DLG_COMMAND for each button, check box or Escape, until
// the procedure calls sysEndDialog; returns that result once the dialog is gone from the
// screen. -1 when no dialog can be shown (no display); SYS_UNAVAILABLE where the platform
// cannot wait inside a call for the dialog to end.
int sysDialogBox(const SysDialogTemplate*, SysDialogProc) {
    return SYS_UNAVAILABLE;
}

// The same without waiting: builds and shows the dialog and returns; done hears the result
// (as sysDialogBox would return it) once the dialog is gone. A toolkit that runs dialogs
// modally may run it to the end inside this call and complete before returning; a platform
// that cannot complete it later than its frame (headless) answers it on the loop's next
// turn.
void sysDialogBoxAsync(const SysDialogTemplate*, SysDialogProc, SysDialogDone done, void* user) {
    if (done) done(user, -1);
}

// Ends the running dialog with this result.
void sysEndDialog(SysDialog*, int) {}

// The control of the running dialog with this id, or null.
SysControl* sysDialogControl(SysDialog*, int) {
    return nullptr;
}

// List box: append a string (its position, -1 on failure), attach an int to an item (1/0),
// select an item (1/0), the selected item (-1: none), an item's int (1/0), the item count.
int sysListAddString(SysControl*, const char*) {
    return -1;
}
int sysListSetItemData(SysControl*, int, int) {
    return 0;
}
int sysListSetCurSel(SysControl*, int) {
    return 0;
}
int sysListGetCurSel(SysControl*) {
    return -1;
}
int sysListGetItemData(SysControl*, int, int*) {
    return 0;
}
int sysListCount(SysControl*) {
    return 0;
}

// Check box: set and read its state.
void sysCheckSet(SysControl*, int) {}
int sysCheckGet(SysControl*) {
    return 0;
}

// While handling SYS_DLG_PAINT: draws RGB pixels, top row first, at the template's picture
// position. 1 / 0.
int sysDialogDrawPicture(SysDialog*, const unsigned char*, int, int) {
    return 0;
}

// Loads a library by file name (found where the system looks for libraries) or by path,
// resolving all its symbols now, so that a library that does not fit fails here. Null on
// failure, with the system's reason (naming the library) written NUL-terminated into why.
// Win32: LoadLibrary, FormatMessage for the reason.
SysLibrary* sysOpenLibrary(const char*, char* why, int whySize) {
    if (why && whySize > 0) snprintf(why, (size_t)whySize, "unavailable on this platform");
    return nullptr;
}

// The address of an exported symbol of this library (null library: null, never a search
// of the whole process), or null when it has none. Win32: GetProcAddress.
void* sysLibrarySymbol(SysLibrary*, const char*) {
    return nullptr;
}

// Unloads the library (null: nothing). Win32: FreeLibrary.
void sysCloseLibrary(SysLibrary*) {}
