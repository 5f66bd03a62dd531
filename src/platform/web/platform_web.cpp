/**********************************************************************************************
 * BRIX platform backend: web.
 *
 * Platform:      a browser, through emscripten/html5.h: WebGL (2 where present, else 1)
 *                on the page's canvas, the browser's animation frame, Web Audio
 *                (web/audio_web.cpp) and the dialog and message boxes as HTML on the page
 *                (web/dialog_web.cpp, web/page/).
 * Limitations:   one canvas, so one window at a time: a window that goes gives the canvas
 *                a fresh element for the next context. Display modes are canvas sizes (the
 *                page's own size first); "full screen" puts the page in full screen,
 *                which the browser grants only inside a click (Run opens the window in
 *                its handler), the canvas scaled to fit. Nothing can wait inside a call: the
 *                modal dialog and box calls answer SYS_UNAVAILABLE (the box prints only),
 *                sysRun returns at once and the frames come from the animation frame. No
 *                stop signals, no libraries, no helpers.
 * Dependencies:  none beyond the browser; the page (web/page/) fetches datafile.dat.
 **********************************************************************************************/
#include "platform/platform.h"
#include "platform/web/web.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>

struct SysWindow {
    SysWindowProc proc;
    int width, height;
    int fullScreen;
    SysPixelFormat format;
    int alive;
};

namespace {

struct Web {
    std::deque<SysMessage> posted;
    SysWindow* window = nullptr; // the one on the canvas
    SysAppCallbacks app;
    int running = 0;
    int keysHooked = 0;
} platform;

const char* const canvasSelector = "#canvas";

// The canvas sizes offered as display modes after the page's own.
const int canvasSizes[][2] = {{640, 480},  {800, 600},   {1024, 768},  {1280, 720},
                              {1280, 800}, {1600, 1200}, {1920, 1080}, {1920, 1200}};
enum { CANVAS_SIZES = sizeof canvasSizes / sizeof canvasSizes[0] };

// clang-format off
EM_JS(int, webPageWidth, (), { return Math.max(1, Math.floor(window.innerWidth || 640)); });
EM_JS(int, webPageHeight, (), { return Math.max(1, Math.floor(window.innerHeight || 480)); });
EM_JS(void, webShowCanvas, (int width, int height, int fullScreen), {
    if (Module.brixShowCanvas) Module.brixShowCanvas(width, height, fullScreen);
});
// A used canvas keeps its first context's attributes: the next context gets a new element.
EM_JS(void, webRenewCanvas, (), {
    if (Module.brixRenewCanvas) Module.brixRenewCanvas();
});
EM_JS(void, webSetCursor, (int show), {
    var c = document.getElementById('canvas');
    if (c) c.style.cursor = show ? 'auto' : 'none';
});
EM_JS(void, webEnded, (int code), {
    if (Module.brixEnded) Module.brixEnded(code);
});
// The page (its root element, which keeps the canvas when a window renews it) to full
// screen. Only inside a click does the browser grant it.
EM_JS(void, webEnterFullScreen, (), {
    if (Module.brixEnterFullScreen) Module.brixEnterFullScreen();
});
EM_JS(void, webLeaveFullScreen, (), {
    if (Module.brixLeaveFullScreen) Module.brixLeaveFullScreen();
});
EM_JS(double, webNow, (), {
    return Module.brixNow ? Module.brixNow() : performance.now();
});
// clang-format on

int virtualKey(const EmscriptenKeyboardEvent* e) {
    struct Key {
        const char* name;
        int vk;
    };
    static const Key keys[] = {{"Escape", SYS_VK_ESCAPE},
                               {"Pause", SYS_VK_PAUSE},
                               {"PageUp", SYS_VK_PRIOR},
                               {"PageDown", SYS_VK_NEXT},
                               {"Home", SYS_VK_HOME}};
    for (const Key& k : keys)
        if (!strcmp(e->key, k.name) || !strcmp(e->code, k.name)) return k.vk;
    return 0;
}

void multiTexCoordUnused(unsigned, float, float) {}
void clientActiveTextureUnused(unsigned) {}

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* e, void*) {
    int vk = virtualKey(e);
    if (!vk || !platform.window) return EM_FALSE;
    platform.posted.push_back(SysMessage{platform.window, SYS_WM_KEYDOWN, (uintptr_t)vk, 0});
    return EM_TRUE; // the page does not scroll on Page Down
}

void tick(void*) {
    const SysAppCallbacks& app = platform.app;
    SysMessage msg;
    while (sysPeekMessage(&msg)) {
        app.event(app.user, &msg);
        sysDispatchMessage(&msg);
    }
    webPumpAudio(sysMilliseconds());
    unsigned frame = app.frame(app.user);
    webFlushAudioNow();
    if (frame & SYS_FRAME_CONTINUE) return;
    emscripten_cancel_main_loop();
    platform.running = 0;
    int code = app.shutdown(app.user);
    webEnded(code);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Window and context.

int sysDisplayAvailable(char*, int) {
    return 1;
}

int sysEnumDisplayMode(int index, SysDisplayMode* mode) {
    if (index > CANVAS_SIZES) return 0;
    memset(mode, 0, sizeof *mode);
    mode->bitsPerPixel = 32;
    if (index <= 0) {
        snprintf(mode->deviceName, sizeof mode->deviceName, "page");
        mode->width = webPageWidth();
        mode->height = webPageHeight();
    } else {
        snprintf(mode->deviceName, sizeof mode->deviceName, "canvas");
        mode->width = canvasSizes[index - 1][0];
        mode->height = canvasSizes[index - 1][1];
    }
    return 1;
}

SysWindow* sysCreateWindow(const char*, int, int, int width, int height, int fullScreen,
                           const SysPixelFormat* format, SysWindowProc proc) {
    if (platform.window && platform.window->alive) return nullptr; // one canvas
    SysWindow* window = new SysWindow{proc, width, height, fullScreen, *format, 1};
    platform.window = window;
    emscripten_set_canvas_element_size(canvasSelector, width, height);
    if (!platform.keysHooked) {
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 1, onKeyDown);
        platform.keysHooked = 1;
    }
    return window;
}

int sysChangeDisplayMode(SysWindow* window, const SysDisplayMode* mode) {
    if (!window) return SYS_DISP_CHANGE_FAILED;
    window->width = mode->width;
    window->height = mode->height;
    emscripten_set_canvas_element_size(canvasSelector, mode->width, mode->height);
    // The browser decides: granted in a click (Run, which opens the window inside its
    // handler), refused otherwise, and the canvas then stays on the page at the mode's
    // size. The page scales the canvas to the screen, keeping its aspect. (Emscripten's own
    // request would wait for an event of its own handlers, and a key is no gesture.)
    webEnterFullScreen();
    return SYS_DISP_CHANGE_SUCCESSFUL;
}

int sysRestoreDisplayMode() {
    webLeaveFullScreen();
    return SYS_DISP_CHANGE_SUCCESSFUL;
}

void sysShowWindow(SysWindow* window) {
    if (window && window->alive) webShowCanvas(window->width, window->height, window->fullScreen);
}

void sysDestroyWindow(SysWindow* window) {
    if (!window || !window->alive) return;
    if (window->proc) window->proc(window, SYS_WM_DESTROY, 0, 0);
    window->alive = 0;
    if (platform.window == window) platform.window = nullptr;
    webRenewCanvas();
}

void sysShowCursor(int show) {
    webSetCursor(show);
}

SysGLContext sysCreateGLContext(SysWindow* window) {
    if (!window || !window->alive) return nullptr;
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.alpha = EM_FALSE;
    a.depth = window->format.depthBits > 0;
    a.stencil = window->format.stencilBits > 0;
    a.antialias = window->format.samples > 0;
    a.premultipliedAlpha = EM_FALSE;
    // The show reads its own frame back into textures; the canvas need not keep it.
    a.preserveDrawingBuffer = EM_FALSE;
    a.enableExtensionsByDefault = EM_TRUE;
    a.majorVersion = 2;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvasSelector, &a);
    if (context <= 0) {
        a.majorVersion = 1;
        context = emscripten_webgl_create_context(canvasSelector, &a);
    }
    return context > 0 ? (SysGLContext)(intptr_t)context : nullptr;
}

int sysMakeCurrent(SysWindow* window, SysGLContext context) {
    if (!window) return emscripten_webgl_make_context_current(0) == EMSCRIPTEN_RESULT_SUCCESS;
    if (!window->alive || !context) return 0;
    return emscripten_webgl_make_context_current(
               (EMSCRIPTEN_WEBGL_CONTEXT_HANDLE)(intptr_t)context) == EMSCRIPTEN_RESULT_SUCCESS;
}

void sysDeleteGLContext(SysGLContext context) {
    if (context)
        emscripten_webgl_destroy_context((EMSCRIPTEN_WEBGL_CONTEXT_HANDLE)(intptr_t)context);
}

void sysSwapBuffers(SysWindow*) {
    // The browser presents what the frame drew when the animation frame returns.
}

int sysSetSwapInterval(int) {
    // The animation frame is the display's refresh; there is nothing else.
    return SYS_UNAVAILABLE;
}

void* sysGLGetProcAddress(const char* name) {
    // The fixed pipeline's two per-unit calls have nothing to do on WebGL, which the shader
    // backend feeds through attributes.
    if (!strcmp(name, "glMultiTexCoord2fARB")) return (void*)multiTexCoordUnused;
    if (!strcmp(name, "glClientActiveTextureARB")) return (void*)clientActiveTextureUnused;
    void* entry = emscripten_webgl_get_proc_address(name);
    if (entry) return entry;
    // WebGL has in its core what the desktop names as an ARB or EXT extension.
    size_t length = strlen(name);
    if (length > 3 && (!strcmp(name + length - 3, "ARB") || !strcmp(name + length - 3, "EXT"))) {
        char core[64];
        snprintf(core, sizeof core, "%.*s", (int)(length - 3), name);
        return emscripten_webgl_get_proc_address(core);
    }
    return nullptr;
}

int sysOpenHeadless(int, int, int) {
    return 0;
}

// ---------------------------------------------------------------------------------------
// Events and the loop.

int sysPeekMessage(SysMessage* msg) {
    if (platform.posted.empty()) return 0;
    *msg = platform.posted.front();
    platform.posted.pop_front();
    return 1;
}

void sysDispatchMessage(const SysMessage* msg) {
    if (msg->window && msg->window->alive && msg->window->proc)
        msg->window->proc(msg->window, msg->message, msg->wParam, msg->lParam);
}

void sysPostQuitMessage(int code) {
    platform.posted.push_back(SysMessage{nullptr, SYS_WM_QUIT, (uintptr_t)code, 0});
}

long sysDefWindowProc(SysWindow* window, unsigned message, uintptr_t, intptr_t) {
    if (message == SYS_WM_CLOSE) sysDestroyWindow(window);
    return 0;
}

void sysCatchStopRequests(std::atomic<int>*) {
    // A page has no stop requests: it is closed, and everything goes with it.
}

void sysSleep(int milliseconds) {
    double until = sysMilliseconds() + milliseconds;
    while (sysMilliseconds() < until) {
    }
}

int sysRun(const SysAppCallbacks* app) {
    platform.app = *app;
    platform.running = 1;
    app->init(app->user);
    // The browser calls the frames; the caller's stack stays as it is (the call does not
    // return), so what it handed over lives on.
    emscripten_set_main_loop_arg(tick, nullptr, 0, 1);
    return 0;
}

int sysRunHelper(int, char**) {
    return -1;
}

int sysExecutableDir(char* out, int size) {
    // The page writes datafile.dat into the root of the program's file system.
    if (size < 2) {
        if (size > 0) out[0] = '\0';
        return 0;
    }
    snprintf(out, (size_t)size, "/");
    return 1;
}

double sysMilliseconds() {
    return webNow();
}

// ---------------------------------------------------------------------------------------
// Files (the program's in-memory file system), the console, libraries.

FILE* sysOpenFile(const char* path, char* why, int whySize) {
    struct stat st;
    if (stat(path, &st) != 0) {
        snprintf(why, (size_t)whySize, "%s", strerror(errno));
        return nullptr;
    }
    if (S_ISDIR(st.st_mode)) {
        snprintf(why, (size_t)whySize, "a directory");
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        snprintf(why, (size_t)whySize, "not a regular file");
        return nullptr;
    }
    FILE* f = fopen(path, "rb");
    if (!f) snprintf(why, (size_t)whySize, "%s", strerror(errno));
    return f;
}

int sysStderrIsTerminal() {
    return 0;
}

void sysIgnoreBrokenPipe() {}

SysLibrary* sysOpenLibrary(const char* name, char* why, int whySize) {
    if (why && whySize > 0)
        snprintf(why, (size_t)whySize, "%s: no libraries are loaded in a browser", name);
    return nullptr;
}

void* sysLibrarySymbol(SysLibrary*, const char*) {
    return nullptr;
}

void sysCloseLibrary(SysLibrary*) {}
