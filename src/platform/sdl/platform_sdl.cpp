// SDL2 backend of the platform layer. The only file of the engine that calls SDL for
// windows, display modes, message boxes and input.
#include "platform/platform.h"
#include "platform/posix/posix.h"
#include "platform/hidden_window.h"
#include "platform/run_loop.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "core/hooks.h"
#include "platform/sdl/gtk_box.h"
#include "platform/sdl/guardian.h"

struct SysWindow {
    SDL_Window* sdl;
    SysWindowProc proc;
    int fullScreen;
    SysWindow* nextRetired;
};

namespace {

std::deque<SysMessage> postedMessages;
SysWindow* retiredWindows = nullptr; // destroyed windows' records, linked by nextRetired
enum { MAX_WINDOWS = 8 };
SysWindow* windows[MAX_WINDOWS];
// A destroyed full-screen window, still mapped and full screen until its successor is
// shown: SDL puts the desktop's mode back as soon as no full-screen window is visible,
// and a display switched back and forth blanks a real monitor for seconds each time.
SDL_Window* outgoing = nullptr;

void endOutgoing() {
    if (!outgoing) return;
    SDL_Window* w = outgoing;
    outgoing = nullptr;
    SDL_DestroyWindow(w);
}

bool videoReady() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // SDL would turn SIGINT and SIGTERM into a quit event of its own; the engine takes
    // them itself (sysCatchStopRequests).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void trackWindow(SysWindow* w) {
    for (SysWindow*& slot : windows) {
        if (!slot) {
            slot = w;
            return;
        }
    }
}

void untrackWindow(SysWindow* w) {
    for (SysWindow*& slot : windows)
        if (slot == w) slot = nullptr;
}

SysWindow* findWindow(Uint32 sdlId) {
    for (SysWindow* w : windows)
        if (w && SDL_GetWindowID(w->sdl) == sdlId) return w;
    return nullptr;
}

void fillMode(const SDL_DisplayMode& m, SysDisplayMode* out) {
    memset(out, 0, sizeof *out);
    const char* name = SDL_GetDisplayName(0);
    snprintf(out->deviceName, sizeof out->deviceName, "%s", name ? name : "display");
    out->width = m.w;
    out->height = m.h;
    // Report the storage size of a pixel, as desktop mode lists do (24-bit colour in
    // 32-bit pixels is a 32 bpp mode).
    out->bitsPerPixel = (int)SDL_BYTESPERPIXEL(m.format) * 8;
    out->refreshRate = m.refresh_rate;
}

uintptr_t virtualKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_PAUSE:
        return SYS_VK_PAUSE;
    case SDLK_ESCAPE:
        return SYS_VK_ESCAPE;
    case SDLK_PAGEUP:
        return SYS_VK_PRIOR;
    case SDLK_PAGEDOWN:
        return SYS_VK_NEXT;
    case SDLK_HOME:
        return SYS_VK_HOME;
    default:
        break;
    }
    if (key >= 'a' && key <= 'z') return (uintptr_t)(key - 'a' + 'A');
    if (key >= '0' && key <= '9') return (uintptr_t)key;
    return 0xFF; // a key the show does not use
}

std::atomic<int>* stopCounter = nullptr;
std::atomic<int> stopRequests{0};

void onStopRequest(int signal) {
    if (stopRequests.fetch_add(1) > 0) {
        // The second request: the default action, which ends the process.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    if (stopCounter) stopCounter->fetch_add(1);
}

// The live window that keyboard input goes to when the window it was typed into has
// gone (the first window, replaced by the multisample one): as on Win32, the window
// that has the focus now gets it.
SysWindow* keyboardWindow(Uint32 sdlId) {
    if (SysWindow* w = findWindow(sdlId)) return w;
    SDL_Window* focus = SDL_GetKeyboardFocus();
    if (focus)
        if (SysWindow* w = findWindow(SDL_GetWindowID(focus))) return w;
    for (SysWindow* w : windows)
        if (w) return w;
    return nullptr;
}

} // namespace

void sysCatchStopRequests(std::atomic<int>* counter) {
    static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free counter");
    stopCounter = counter;
    posixCatchStopSignals(onStopRequest);
}

void sysMessageBox(const char* text, const char* caption, int icon) {
    fprintf(stderr, "%s: %s: %s\n", caption, icon == SYS_ICON_ERROR ? "error" : "warning", text);
    fflush(stderr);
    // Headless runs have no display to show a box on; the text is on stderr already.
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!strcmp(driver, "offscreen") || !strcmp(driver, "dummy"))) return;
    // GTK, which the setup dialog uses anyway: SDL's own box fails on many desktops.
    gtkMessageBox(text, caption, icon == SYS_ICON_ERROR);
}

void sysMessageBoxAsync(const char* text, const char* caption, int icon, SysDialogDone done,
                        void* user) {
    // GTK's box is modal: it has closed when this returns.
    sysMessageBox(text, caption, icon);
    if (done) done(user, 1);
}

int sysEnumDisplayMode(int index, SysDisplayMode* mode) {
    if (!videoReady()) return 0;
    SDL_DisplayMode m;
    if (index < 0) {
        if (SDL_GetDesktopDisplayMode(0, &m) != 0) return 0;
    } else {
        if (index >= SDL_GetNumDisplayModes(0) || SDL_GetDisplayMode(0, index, &m) != 0) return 0;
    }
    fillMode(m, mode);
    return 1;
}

SysWindow* sysCreateWindow(const char* title, int x, int y, int width, int height, int fullScreen,
                           const SysPixelFormat* format, SysWindowProc proc) {
    if (!videoReady()) return nullptr;
    SDL_GL_ResetAttributes();
    int channel = format->colorBits >= 24 ? 8 : 5;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, format->colorBits >= 24 ? 8 : 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, format->alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format->depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, format->stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, format->samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, format->samples);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    flags |= fullScreen ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE;
    SDL_Window* sdl = SDL_CreateWindow(title, x, y, width, height, flags);
    if (!sdl) return nullptr;
    SysWindow* w = new SysWindow{sdl, proc, fullScreen, nullptr};
    trackWindow(w);
    return w;
}

int sysChangeDisplayMode(SysWindow* window, const SysDisplayMode* mode) {
    if (!window->sdl) return SYS_DISP_CHANGE_FAILED;
    SDL_DisplayMode wanted;
    int n = SDL_GetNumDisplayModes(0);
    int found = 0;
    for (int i = 0; i < n && !found; i++) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
        if (m.w == mode->width && m.h == mode->height && m.refresh_rate == mode->refreshRate &&
            (int)SDL_BYTESPERPIXEL(m.format) * 8 == mode->bitsPerPixel) {
            wanted = m;
            found = 1;
        }
    }
    // The desktop's own mode is always a valid choice (index -1), also on drivers that do
    // not list it among their modes.
    SDL_DisplayMode desktop;
    if (!found && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w == mode->width &&
        desktop.h == mode->height && desktop.refresh_rate == mode->refreshRate &&
        (int)SDL_BYTESPERPIXEL(desktop.format) * 8 == mode->bitsPerPixel) {
        wanted = desktop;
        found = 1;
    }
    if (!found) return SYS_DISP_CHANGE_BADMODE;
    // A real switch: from here on the guardian puts the desktop's mode back should the
    // show die without doing so.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && !strcmp(driver, "x11") && SDL_GetDesktopDisplayMode(0, &desktop) == 0 &&
        (desktop.w != wanted.w || desktop.h != wanted.h ||
         desktop.refresh_rate != wanted.refresh_rate))
        guardianStart();
    if (SDL_SetWindowDisplayMode(window->sdl, &wanted) != 0) return SYS_DISP_CHANGE_FAILED;
    if (SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN) != 0)
        return SYS_DISP_CHANGE_FAILED;
    return SYS_DISP_CHANGE_SUCCESSFUL;
}

int sysRestoreDisplayMode() {
    // SDL puts the desktop mode back when a full-screen window leaves full screen or is
    // destroyed; any window still open is taken out of full screen here.
    int result = SYS_DISP_CHANGE_SUCCESSFUL;
    endOutgoing();
    for (SysWindow* w : windows) {
        if (w && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN)) {
            if (SDL_SetWindowFullscreen(w->sdl, 0) != 0) result = SYS_DISP_CHANGE_FAILED;
        }
    }
    // Done with the guardian; if the restore failed it tries on its own.
    guardianEnd(result == SYS_DISP_CHANGE_SUCCESSFUL);
    return result;
}

void sysShowWindow(SysWindow* window) {
    if (!window->sdl) return;
    SDL_ShowWindow(window->sdl);
    SDL_RaiseWindow(window->sdl);
    // Full screen now holds the mode, so the window it replaces can go.
    if (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_FULLSCREEN) endOutgoing();
}

void sysDestroyWindow(SysWindow* window) {
    // Destroying a window twice is harmless, as on Win32: the record outlives its window
    // (a handful of bytes per window), so stale handles never dangle.
    if (!window || !window->sdl) return;
    if (window->proc) window->proc(window, SYS_WM_DESTROY, 0, 0);
    endOutgoing();
    untrackWindow(window);
    const Uint32 visible = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_SHOWN;
    if ((SDL_GetWindowFlags(window->sdl) & visible) == visible) {
        // Kept on screen until the next window is shown or the mode restored (see
        // outgoing); its keys, now and later, go to whichever window remains.
        SDL_PumpEvents();
        outgoing = window->sdl;
    } else {
        // Input typed into this window is taken into SDL's queue first; once the window
        // is gone SDL would drop it (a key pressed while the window is replaced). Hiding
        // waits for the server to unmap it, so every key it got is in the connection then.
        SDL_HideWindow(window->sdl);
        SDL_PumpEvents();
        SDL_DestroyWindow(window->sdl);
    }
    window->sdl = nullptr;
    window->nextRetired = retiredWindows; // kept, never freed: see above
    retiredWindows = window;
}

void sysShowCursor(int show) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

SysGLContext sysCreateGLContext(SysWindow* window) {
    return window->sdl ? SDL_GL_CreateContext(window->sdl) : nullptr;
}

int sysMakeCurrent(SysWindow* window, SysGLContext context) {
    if (window && !window->sdl) return 0;
    return SDL_GL_MakeCurrent(window ? window->sdl : nullptr, context) == 0;
}

void sysDeleteGLContext(SysGLContext context) {
    if (context) SDL_GL_DeleteContext(context);
}

void sysSwapBuffers(SysWindow* window) {
    if (window && window->sdl) SDL_GL_SwapWindow(window->sdl);
}

int sysSetSwapInterval(int interval) {
    return SDL_GL_SetSwapInterval(interval) == 0 ? 1 : SYS_UNAVAILABLE;
}

void* sysGLGetProcAddress(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

int sysPeekMessage(SysMessage* msg) {
    if (!postedMessages.empty()) {
        *msg = postedMessages.front();
        postedMessages.pop_front();
        return 1;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_KEYDOWN) {
            *msg = SysMessage{keyboardWindow(e.key.windowID), SYS_WM_KEYDOWN,
                              virtualKey(e.key.keysym.sym), e.key.repeat ? 1 : 0};
            return 1;
        }
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
            SysWindow* w = findWindow(e.window.windowID);
            if (!w) continue;
            *msg = SysMessage{w, SYS_WM_CLOSE, 0, 0};
            return 1;
        }
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                          e.window.event == SDL_WINDOWEVENT_EXPOSED)) {
            SysWindow* w = findWindow(e.window.windowID);
            if (!w || !w->sdl) continue;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                *msg = SysMessage{w, SYS_WM_PAINT, 0, 0};
                return 1;
            }
            // The GL drawable's pixels, which differ from the window's size on a scaled
            // (high-density) desktop.
            int width = 0, height = 0;
            SDL_GL_GetDrawableSize(w->sdl, &width, &height);
            if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) continue;
            *msg = SysMessage{w, SYS_WM_SIZE, 0, (intptr_t)width | (intptr_t)height << 16};
            return 1;
        }
        // Everything else (SDL's own quit request after a close, focus, expose...) is
        // the system's business; a close arrives as SYS_WM_CLOSE above.
    }
    return 0;
}

void sysDispatchMessage(const SysMessage* msg) {
    if (msg->window && msg->window->proc)
        msg->window->proc(msg->window, msg->message, msg->wParam, msg->lParam);
}

void sysPostQuitMessage(int code) {
    postedMessages.push_back(SysMessage{nullptr, SYS_WM_QUIT, (uintptr_t)code, 0});
}

long sysDefWindowProc(SysWindow* window, unsigned message, uintptr_t, intptr_t) {
    if (message == SYS_WM_CLOSE) sysDestroyWindow(window);
    return 0;
}

void sysSleep(int milliseconds) {
    SDL_Delay((Uint32)milliseconds);
}

// A frame that drew nothing (a pause, a dialog still open) waits for the next event or a
// short while, rather than spin a core.
static void waitWhenIdle(unsigned frame) {
    if (!(frame & SYS_FRAME_IDLE)) return;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_WaitEventTimeout(nullptr, 10);
    else
        SDL_Delay(10);
}

int sysRun(const SysAppCallbacks* app) {
    return sysRunLoop(app, SysLoopSteps{nullptr, waitWhenIdle, nullptr});
}

int sysExecutableDir(char* out, int size) {
    if (size <= 0) return 0;
    out[0] = '\0';
    char* base = SDL_GetBasePath(); // with a trailing separator
    if (!base) return 0;
    int length = (int)strlen(base);
    while (length > 1 && (base[length - 1] == '/' || base[length - 1] == '\\'))
        length--;
    int fits = length < size;
    if (fits) {
        memcpy(out, base, (size_t)length);
        out[length] = '\0';
    }
    SDL_free(base);
    return fits ? length : 0;
}

int sysDisplayAvailable(char* why, int whySize) {
    // Asked for by name (tests and tools run headless on purpose): that is the user's choice.
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    int explicitChoice = chosen && chosen[0];
    const char* display = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const char* name = display && display[0] ? display : wayland && wayland[0] ? wayland : nullptr;
    if (!videoReady()) {
        if (name)
            snprintf(why, (size_t)whySize, "cannot open the display \"%s\" (%s)", name,
                     SDL_GetError());
        else
            snprintf(why, (size_t)whySize, "cannot open the display: DISPLAY is not set");
        return 0;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    int invisible = driver && (!strcmp(driver, "offscreen") || !strcmp(driver, "dummy"));
    if (!invisible || explicitChoice) return 1;
    // SDL found no display and fell back to a driver that draws into memory: the show
    // would play where nobody can see it.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (name)
        snprintf(why, (size_t)whySize, "cannot open the display \"%s\"", name);
    else
        snprintf(why, (size_t)whySize, "cannot open the display: DISPLAY is not set");
    return 0;
}

double sysMilliseconds() {
    return (double)SDL_GetPerformanceCounter() * 1000.0 / (double)SDL_GetPerformanceFrequency();
}

int sysOpenHeadless(int width, int height, int samples) {
    // SDL's offscreen driver renders through EGL without any display; a caller's own
    // choice of driver stands.
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return sysOpenHiddenWindowContext(width, height, samples);
}

int sysRunHelper(int argc, char** argv) {
    return guardianMain(argc, argv);
}
