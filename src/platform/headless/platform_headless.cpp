/**********************************************************************************************
 * BRIX platform backend: headless.
 *
 * Platform:      Linux without a display: EGL on Mesa's surfaceless platform (pbuffers)
 * Limitations:   no window is ever seen and no key is ever pressed; the display modes are
 *                one virtual mode (BRIX_HEADLESS_DESKTOP=WxH, default 640x480) that any
 *                change to succeeds; audio goes nowhere; the setup dialog is answered
 *                without a person (headless/dialog_headless.cpp). Time is the backend's
 *                own: each frame advances the clock by 1/BRIX_HEADLESS_FPS s (default 30)
 *                however long it took, so a run is the same on any machine. For tests:
 *                BRIX_HEADLESS_CLOSE_AFTER=N closes the newest window after N frames, as
 *                a person closing it would, BRIX_HEADLESS_REPORT=1 prints the frames
 *                and the time the run took when the loop ends, and
 *                BRIX_HEADLESS_SHOT=N:FILE writes what frame N drew as a binary PPM.
 * Dependencies:  libEGL, libGL (GLVND), libGLU
 *
 * Its point is the loop: the program runs only through its frame callbacks, nothing waits,
 * and a whole show runs to its end in a test.
 **********************************************************************************************/
#include "platform/platform.h"
#include "core/hooks.h"
#include "platform/posix/posix.h"
#include "platform/hidden_window.h"
#include "platform/run_loop.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>
#include <dlfcn.h>

#include "platform/headless/headless.h"

struct SysWindow {
    EGLSurface surface;
    EGLConfig config;
    SysWindowProc proc;
};

namespace {

struct Headless {
    EGLDisplay display = EGL_NO_DISPLAY;
    std::deque<SysMessage> posted;
    double clockMs = 0.0;
    double frameMs = 1000.0 / 30.0;
    int desktopWidth = 640, desktopHeight = 480;
    int settingsRead = 0;
    long long frames = 0;
    long long closeAfter = -1; // frames; -1: never
    long long shotFrame = -1;
    char shotPath[1024] = "";
    std::vector<SysWindow*> windows; // open, oldest first
} platform;

std::atomic<int>* stopCounter = nullptr;

void readSettings() {
    if (platform.settingsRead) return;
    platform.settingsRead = 1;
    const char* desktop = getenv("BRIX_HEADLESS_DESKTOP");
    int w = 0, h = 0;
    if (desktop && sscanf(desktop, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
        platform.desktopWidth = w;
        platform.desktopHeight = h;
    }
    const char* fps = getenv("BRIX_HEADLESS_FPS");
    int f = fps ? atoi(fps) : 0;
    if (f > 0) platform.frameMs = 1000.0 / f;
    const char* close = getenv("BRIX_HEADLESS_CLOSE_AFTER");
    if (close && atoi(close) > 0) platform.closeAfter = atoi(close);
    const char* shot = getenv("BRIX_HEADLESS_SHOT");
    long long frame = 0;
    int at = 0;
    if (shot && sscanf(shot, "%lld:%n", &frame, &at) == 1 && at > 0 && shot[at]) {
        platform.shotFrame = frame;
        snprintf(platform.shotPath, sizeof platform.shotPath, "%s", shot + at);
    }
}

// The current surface's pixels as a PPM (a pbuffer's swap leaves them where they are).
void writeShot(const char* path) {
    typedef void (*ReadPixels)(int, int, int, int, unsigned, unsigned, void*);
    typedef void (*PixelStorei)(unsigned, int);
    auto readPixels = (ReadPixels)eglGetProcAddress("glReadPixels");
    auto pixelStorei = (PixelStorei)eglGetProcAddress("glPixelStorei");
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    EGLint width = 0, height = 0;
    if (!readPixels || !pixelStorei || surface == EGL_NO_SURFACE) return;
    eglQuerySurface(platform.display, surface, EGL_WIDTH, &width);
    eglQuerySurface(platform.display, surface, EGL_HEIGHT, &height);
    std::vector<unsigned char> rgb((size_t)width * height * 3);
    pixelStorei(0x0D05 /* pack alignment */, 1);
    readPixels(0, 0, width, height, 0x1907 /* RGB */, 0x1401 /* unsigned byte */, rgb.data());
    FILE* f = fopen(path, "wb");
    if (!f) return;
    fprintf(f, "P6\n%d %d\n255\n", width, height);
    // The rows come bottom to top.
    for (EGLint y = height - 1; y >= 0; y--)
        fwrite(rgb.data() + (size_t)y * width * 3, 1, (size_t)width * 3, f);
    fclose(f);
}

bool eglReady() {
    if (platform.display != EGL_NO_DISPLAY) return true;
    // Mesa's surfaceless platform needs no display server at all; the default display is
    // the fallback where the extension is missing.
    auto getPlatformDisplay =
        (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    EGLDisplay display = EGL_NO_DISPLAY;
    if (getPlatformDisplay)
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return false;
    if (!eglBindAPI(EGL_OPENGL_API)) return false;
    platform.display = display;
    return true;
}

void onStopRequest(int signal) {
    if (!stopCounter) return;
    if (stopCounter->fetch_add(1) > 0) {
        // The second request: what the signal would have done.
        ::signal(signal, SIG_DFL);
        raise(signal);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Window and context.

int sysDisplayAvailable(char*, int) {
    return 1;
}

int sysEnumDisplayMode(int index, SysDisplayMode* mode) {
    readSettings();
    if (index > 0) return 0;
    memset(mode, 0, sizeof *mode);
    snprintf(mode->deviceName, sizeof mode->deviceName, "headless");
    mode->width = platform.desktopWidth;
    mode->height = platform.desktopHeight;
    mode->bitsPerPixel = 32;
    mode->refreshRate = 0;
    return 1;
}

SysWindow* sysCreateWindow(const char*, int, int, int width, int height, int,
                           const SysPixelFormat* format, SysWindowProc proc) {
    if (!eglReady()) return nullptr;
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,
                                 EGL_RED_SIZE,
                                 format->colorBits >= 24 ? 8 : 5,
                                 EGL_GREEN_SIZE,
                                 format->colorBits >= 24 ? 8 : 5,
                                 EGL_BLUE_SIZE,
                                 format->colorBits >= 24 ? 8 : 5,
                                 EGL_ALPHA_SIZE,
                                 format->alphaBits,
                                 EGL_DEPTH_SIZE,
                                 format->depthBits,
                                 EGL_STENCIL_SIZE,
                                 format->stencilBits,
                                 EGL_SAMPLE_BUFFERS,
                                 format->samples > 0 ? 1 : 0,
                                 EGL_SAMPLES,
                                 format->samples,
                                 EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(platform.display, attributes, &config, 1, &count) || count < 1)
        return nullptr;
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(platform.display, config, size);
    if (surface == EGL_NO_SURFACE) return nullptr;
    SysWindow* window = new SysWindow{surface, config, proc};
    platform.windows.push_back(window);
    return window;
}

int sysChangeDisplayMode(SysWindow*, const SysDisplayMode* mode) {
    // The virtual display takes any mode it lists.
    readSettings();
    return mode->width == platform.desktopWidth && mode->height == platform.desktopHeight
               ? SYS_DISP_CHANGE_SUCCESSFUL
               : SYS_DISP_CHANGE_BADMODE;
}

int sysRestoreDisplayMode() {
    return SYS_DISP_CHANGE_SUCCESSFUL;
}

void sysShowWindow(SysWindow*) {}

void sysDestroyWindow(SysWindow* window) {
    // The record stays (the engine may still hold it and destroy it again): a closed
    // window is destroyed for good once, and then only has no surface.
    if (!window || window->surface == EGL_NO_SURFACE) return;
    if (window->proc) window->proc(window, SYS_WM_DESTROY, 0, 0);
    if (eglGetCurrentSurface(EGL_DRAW) == window->surface)
        eglMakeCurrent(platform.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(platform.display, window->surface);
    window->surface = EGL_NO_SURFACE;
    for (size_t i = 0; i < platform.windows.size(); i++)
        if (platform.windows[i] == window)
            platform.windows.erase(platform.windows.begin() + (long)i);
}

void sysShowCursor(int) {}

SysGLContext sysCreateGLContext(SysWindow* window) {
    if (!window) return nullptr;
    EGLContext context =
        eglCreateContext(platform.display, window->config, EGL_NO_CONTEXT, nullptr);
    return context == EGL_NO_CONTEXT ? nullptr : (SysGLContext)context;
}

int sysMakeCurrent(SysWindow* window, SysGLContext context) {
    if (window && window->surface == EGL_NO_SURFACE) return 0;
    if (!window)
        return eglMakeCurrent(platform.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return eglMakeCurrent(platform.display, window->surface, window->surface,
                          (EGLContext)context) == EGL_TRUE;
}

void sysDeleteGLContext(SysGLContext context) {
    if (context) eglDestroyContext(platform.display, (EGLContext)context);
}

void sysSwapBuffers(SysWindow* window) {
    if (window && window->surface != EGL_NO_SURFACE)
        eglSwapBuffers(platform.display, window->surface);
}

int sysSetSwapInterval(int) {
    // Nothing to wait for: a pbuffer has no refresh.
    return SYS_UNAVAILABLE;
}

void* sysGLGetProcAddress(const char* name) {
    return (void*)eglGetProcAddress(name);
}

int sysOpenHeadless(int width, int height, int samples) {
    return sysOpenHiddenWindowContext(width, height, samples);
}

// ---------------------------------------------------------------------------------------
// Events. Only the backend's own messages: nobody presses a key here.

int sysPeekMessage(SysMessage* msg) {
    if (platform.posted.empty()) return 0;
    *msg = platform.posted.front();
    platform.posted.pop_front();
    return 1;
}

void sysDispatchMessage(const SysMessage* msg) {
    if (msg->window && msg->window->proc)
        msg->window->proc(msg->window, msg->message, msg->wParam, msg->lParam);
}

void sysPostQuitMessage(int code) {
    platform.posted.push_back(SysMessage{nullptr, SYS_WM_QUIT, (uintptr_t)code, 0});
}

long sysDefWindowProc(SysWindow* window, unsigned message, uintptr_t, intptr_t) {
    if (message == SYS_WM_CLOSE) sysDestroyWindow(window);
    return 0;
}

void sysCatchStopRequests(std::atomic<int>* counter) {
    stopCounter = counter;
    posixCatchStopSignals(onStopRequest);
}

// ---------------------------------------------------------------------------------------
// The loop and the clock.

// Time moves by one frame, whether the frame drew or waited, and the audio device takes
// what that time plays.
static void advanceFrame(unsigned) {
    platform.clockMs += platform.frameMs;
    headlessPumpAudio(platform.clockMs);
    if (++platform.frames == platform.shotFrame) writeShot(platform.shotPath);
    if (platform.frames == platform.closeAfter && !platform.windows.empty())
        platform.posted.push_back(SysMessage{platform.windows.back(), SYS_WM_CLOSE, 0, 0});
}

static void reportRun() {
    const char* report = getenv("BRIX_HEADLESS_REPORT");
    if (report && report[0] == '1')
        fprintf(stderr, "headless: %lld frames, %.1f s\n", platform.frames,
                platform.clockMs / 1000.0);
}

int sysRun(const SysAppCallbacks* app) {
    readSettings();
    // A dialog shown since the last frame is answered on the loop's next turn, after its
    // caller returned.
    return sysRunLoop(app, SysLoopSteps{headlessAnswerDialog, advanceFrame, reportRun});
}

double sysMilliseconds() {
    return platform.clockMs;
}

void sysSleep(int milliseconds) {
    // Waiting is time passing: the clock moves on, the audio plays it.
    platform.clockMs += milliseconds;
    headlessPumpAudio(platform.clockMs);
}

int sysRunHelper(int, char**) {
    return -1;
}

int sysExecutableDir(char* out, int size) {
    if (size <= 0) return 0;
    out[0] = '\0';
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = '\0';
    char* slash = strrchr(path, '/');
    if (!slash) return 0;
    *slash = '\0';
    if (slash == path) snprintf(path, sizeof path, "/");
    int length = (int)strlen(path);
    if (length >= size) return 0;
    memcpy(out, path, (size_t)length + 1);
    return length;
}
