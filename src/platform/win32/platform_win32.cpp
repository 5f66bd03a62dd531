// Win32 backend of the platform layer: window class and procedure, WGL contexts, display
// modes, the message queue and message boxes. The only file of the engine that calls the
// Win32 window, GDI and WGL API.
#include "platform/platform.h"
#include "platform/hidden_window.h"
#include "platform/run_loop.h"

#include <windows.h>

#include <io.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/hooks.h"

struct SysWindow {
    HWND window;
    HDC dc; // kept for the window's life, as the GL context draws through it
    SysWindowProc proc;
    int fullScreen;
};

namespace {

// WGL_ARB_pixel_format and WGL_ARB_multisample.
enum {
    WGL_DRAW_TO_WINDOW_ARB = 0x2001,
    WGL_ACCELERATION_ARB = 0x2003,
    WGL_SUPPORT_OPENGL_ARB = 0x2010,
    WGL_DOUBLE_BUFFER_ARB = 0x2011,
    WGL_COLOR_BITS_ARB = 0x2014,
    WGL_ALPHA_BITS_ARB = 0x201B,
    WGL_DEPTH_BITS_ARB = 0x2022,
    WGL_STENCIL_BITS_ARB = 0x2023,
    WGL_FULL_ACCELERATION_ARB = 0x2027,
    WGL_SAMPLE_BUFFERS_ARB = 0x2041,
    WGL_SAMPLES_ARB = 0x2042
};
typedef BOOL(WINAPI* ChoosePixelFormatARB)(HDC, const int*, const FLOAT*, UINT, int*, UINT*);

const char* const firstClassName = "BRIX";
int displayChanged = 0;
int cursorShown = 1;
MSG lastMessage; // the message sysPeekMessage returned last, for sysDispatchMessage

SysWindow* windowRecord(HWND window) {
    return (SysWindow*)GetWindowLongPtrA(window, GWLP_USERDATA);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // The record comes with the creation; the pixel-format probe's window has none.
        SysWindow* w = (SysWindow*)((CREATESTRUCTA*)lParam)->lpCreateParams;
        if (w) {
            w->window = window;
            SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)w);
        }
    }
    SysWindow* w = windowRecord(window);
    if (!w || !w->proc) return DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The last message of a window, however it was destroyed (a close passed on to
        // the default handling, too): the record forgets it.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        w->window = nullptr;
        w->dc = nullptr;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    // The engine's procedure sees every message and passes it on through sysDefWindowProc.
    return w->proc(w, message, wParam, lParam);
}

int registerClass(const char* name, int fullScreen) {
    WNDCLASSA existing;
    if (GetClassInfoA(GetModuleHandleA(nullptr), name, &existing)) return 1;
    WNDCLASSA c = {};
    c.style = fullScreen ? 0 : CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = windowProc;
    c.hInstance = GetModuleHandleA(nullptr);
    c.hIcon = LoadIconA(nullptr, (LPCSTR)IDI_WINLOGO);
    c.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    c.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    c.lpszClassName = name;
    return RegisterClassA(&c) != 0;
}

void describeFormat(const SysPixelFormat* format, PIXELFORMATDESCRIPTOR* pfd) {
    memset(pfd, 0, sizeof *pfd);
    pfd->nSize = sizeof *pfd;
    pfd->nVersion = 1;
    pfd->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd->iPixelType = PFD_TYPE_RGBA;
    pfd->cColorBits = (BYTE)format->colorBits;
    pfd->cAlphaBits = (BYTE)format->alphaBits;
    pfd->cDepthBits = (BYTE)format->depthBits;
    pfd->cStencilBits = (BYTE)format->stencilBits;
    pfd->iLayerType = PFD_MAIN_PLANE;
}

// wglChoosePixelFormatARB exists only with a current context, so a hidden dummy window
// with an ordinary format lends one. 0 when the driver has no such format.
int chooseMultisampleFormat(const SysPixelFormat* format) {
    if (!registerClass("BRIX dummy", 0)) return 0;
    HWND dummy = CreateWindowExA(0, "BRIX dummy", "", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    if (!dummy) return 0;
    int chosen = 0;
    HDC dc = GetDC(dummy);
    PIXELFORMATDESCRIPTOR pfd;
    SysPixelFormat plain = {24, 8, format->depthBits, 0, 0};
    describeFormat(&plain, &pfd);
    int basic = dc ? ChoosePixelFormat(dc, &pfd) : 0;
    HGLRC context = basic && SetPixelFormat(dc, basic, &pfd) ? wglCreateContext(dc) : nullptr;
    HDC previousDC = wglGetCurrentDC();
    HGLRC previousContext = wglGetCurrentContext();
    if (context && wglMakeCurrent(dc, context)) {
        ChoosePixelFormatARB choose =
            (ChoosePixelFormatARB)(void*)wglGetProcAddress("wglChoosePixelFormatARB");
        if (choose) {
            const int attributes[] = {WGL_DRAW_TO_WINDOW_ARB,
                                      1,
                                      WGL_SUPPORT_OPENGL_ARB,
                                      1,
                                      WGL_ACCELERATION_ARB,
                                      WGL_FULL_ACCELERATION_ARB,
                                      WGL_COLOR_BITS_ARB,
                                      format->colorBits,
                                      WGL_ALPHA_BITS_ARB,
                                      format->alphaBits,
                                      WGL_DEPTH_BITS_ARB,
                                      format->depthBits,
                                      WGL_STENCIL_BITS_ARB,
                                      format->stencilBits,
                                      WGL_DOUBLE_BUFFER_ARB,
                                      1,
                                      WGL_SAMPLE_BUFFERS_ARB,
                                      1,
                                      WGL_SAMPLES_ARB,
                                      format->samples,
                                      0,
                                      0};
            const FLOAT floatAttributes[] = {0, 0};
            int found = 0;
            UINT count = 0;
            if (choose(dc, attributes, floatAttributes, 1, &found, &count) && count > 0)
                chosen = found;
        }
        wglMakeCurrent(previousDC, previousContext);
    }
    if (context) wglDeleteContext(context);
    if (dc) ReleaseDC(dummy, dc);
    DestroyWindow(dummy);
    return chosen;
}

// The engine's UTF-8 text as Windows' UTF-16; an invalid sequence becomes U+FFFD.
std::wstring wide(const char* text) {
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out((size_t)n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, &out[0], n);
    out.resize((size_t)n - 1);
    return out;
}

// UTF-16 to UTF-8 into out (size bytes); its length, or 0 when it does not fit.
int narrow(const wchar_t* text, char* out, int size) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, size, nullptr, nullptr);
    if (n <= 0) {
        if (size > 0) out[0] = '\0';
        return 0;
    }
    return n - 1;
}

} // namespace

void sysMessageBox(const char* text, const char* caption, int icon) {
    fprintf(stderr, "%s: %s: %s\n", caption, icon == SYS_ICON_ERROR ? "error" : "warning", text);
    fflush(stderr);
    // Texts are UTF-8 (a path in them may hold any character); the A function would read
    // them in the ANSI code page.
    MessageBoxW(nullptr, wide(text).c_str(), wide(caption).c_str(),
                MB_OK | (icon == SYS_ICON_ERROR ? MB_ICONERROR : MB_ICONWARNING));
}

void sysMessageBoxAsync(const char* text, const char* caption, int icon, SysDialogDone done,
                        void* user) {
    // MessageBoxW is modal: the box has closed when this returns.
    sysMessageBox(text, caption, icon);
    if (done) done(user, 1);
}

int sysEnumDisplayMode(int index, SysDisplayMode* mode) {
    DEVMODEA dm;
    memset(&dm, 0, sizeof dm);
    dm.dmSize = sizeof dm;
    if (!EnumDisplaySettingsA(nullptr, index < 0 ? ENUM_CURRENT_SETTINGS : (DWORD)index, &dm))
        return 0;
    memset(mode, 0, sizeof *mode);
    snprintf(mode->deviceName, sizeof mode->deviceName, "%.*s", (int)sizeof dm.dmDeviceName,
             (const char*)dm.dmDeviceName);
    mode->width = (int)dm.dmPelsWidth;
    mode->height = (int)dm.dmPelsHeight;
    mode->bitsPerPixel = (int)dm.dmBitsPerPel;
    mode->refreshRate = (int)dm.dmDisplayFrequency;
    return 1;
}

SysWindow* sysCreateWindow(const char* title, int x, int y, int width, int height, int fullScreen,
                           const SysPixelFormat* format, SysWindowProc proc) {
    // The multisample window gets a class of its own, named by its title.
    const char* className = format->samples > 0 ? title : firstClassName;
    if (!registerClass(className, fullScreen)) return nullptr;
    int multisampleFormat = 0;
    if (format->samples > 0 && !(multisampleFormat = chooseMultisampleFormat(format)))
        return nullptr;

    // A window may be resized and maximised; its procedure hears WM_SIZE.
    DWORD style = fullScreen
                      ? WS_POPUP
                      : WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    // A windowed show's client area is exactly the mode's size.
    RECT r = {0, 0, width, height};
    if (!fullScreen) AdjustWindowRectEx(&r, style, FALSE, 0);
    SysWindow* w = new SysWindow{nullptr, nullptr, proc, fullScreen};
    HWND window = CreateWindowExA(0, className, title, style, fullScreen ? 0 : x,
                                  fullScreen ? 0 : y, r.right - r.left, r.bottom - r.top, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), w);
    if (!window) {
        delete w;
        return nullptr;
    }
    w->dc = GetDC(window);
    PIXELFORMATDESCRIPTOR pfd;
    describeFormat(format, &pfd);
    int pixelFormat = multisampleFormat ? multisampleFormat : ChoosePixelFormat(w->dc, &pfd);
    if (!w->dc || !pixelFormat || !SetPixelFormat(w->dc, pixelFormat, &pfd)) {
        w->proc = nullptr; // a window that never was: its destruction ends nothing
        sysDestroyWindow(w);
        return nullptr;
    }
    return w;
}

int sysChangeDisplayMode(SysWindow*, const SysDisplayMode* mode) {
    DEVMODEA dm;
    memset(&dm, 0, sizeof dm);
    dm.dmSize = sizeof dm;
    dm.dmPelsWidth = (DWORD)mode->width;
    dm.dmPelsHeight = (DWORD)mode->height;
    dm.dmBitsPerPel = (DWORD)mode->bitsPerPixel;
    dm.dmDisplayFrequency = (DWORD)mode->refreshRate;
    dm.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    LONG result = ChangeDisplaySettingsA(&dm, CDS_FULLSCREEN);
    if (result == DISP_CHANGE_SUCCESSFUL) displayChanged = 1;
    return (int)result;
}

int sysRestoreDisplayMode() {
    // Back to the registry's mode; nothing to do when the mode was never changed.
    if (!displayChanged) return SYS_DISP_CHANGE_SUCCESSFUL;
    LONG result = ChangeDisplaySettingsA(nullptr, 0);
    if (result == DISP_CHANGE_SUCCESSFUL) displayChanged = 0;
    return (int)result;
}

void sysShowWindow(SysWindow* window) {
    if (!window || !window->window) return;
    ShowWindow(window->window, SW_SHOWNORMAL);
    UpdateWindow(window->window);
    SetForegroundWindow(window->window);
    SetFocus(window->window);
}

void sysDestroyWindow(SysWindow* window) {
    // As with the other backends the record outlives its window, so a stale handle never
    // dangles and a second destroy does nothing.
    if (!window || !window->window) return;
    HWND w = window->window;
    if (window->dc) ReleaseDC(w, window->dc);
    window->dc = nullptr;
    DestroyWindow(w); // the procedure sees WM_DESTROY; WM_NCDESTROY clears the record
    window->window = nullptr;
}

void sysShowCursor(int show) {
    // ShowCursor counts; the engine asks for a state.
    show = show ? 1 : 0;
    if (show == cursorShown) return;
    cursorShown = show;
    ShowCursor(show ? TRUE : FALSE);
}

SysGLContext sysCreateGLContext(SysWindow* window) {
    return window && window->dc ? (SysGLContext)wglCreateContext(window->dc) : nullptr;
}

int sysMakeCurrent(SysWindow* window, SysGLContext context) {
    if (!window) return wglMakeCurrent(nullptr, nullptr) != 0;
    if (!window->dc) return 0;
    return wglMakeCurrent(window->dc, (HGLRC)context) != 0;
}

void sysDeleteGLContext(SysGLContext context) {
    if (context) wglDeleteContext((HGLRC)context);
}

void sysSwapBuffers(SysWindow* window) {
    if (window && window->dc) SwapBuffers(window->dc);
}

void* sysGLGetProcAddress(const char* name) {
    // wglGetProcAddress knows only extension entry points; GL 1.1 ones are exports of
    // opengl32.dll.
    PROC p = wglGetProcAddress(name);
    if (p && p != (PROC)1 && p != (PROC)2 && p != (PROC)3 && p != (PROC)-1) return (void*)p;
    HMODULE gl = GetModuleHandleA("opengl32.dll");
    return gl ? (void*)GetProcAddress(gl, name) : nullptr;
}

int sysPeekMessage(SysMessage* msg) {
    if (!PeekMessageA(&lastMessage, nullptr, 0, 0, PM_REMOVE)) return 0;
    msg->window = lastMessage.hwnd ? windowRecord(lastMessage.hwnd) : nullptr;
    msg->message = lastMessage.message;
    msg->wParam = lastMessage.wParam;
    msg->lParam = lastMessage.lParam;
    return 1;
}

void sysDispatchMessage(const SysMessage* msg) {
    if (msg->message == lastMessage.message && msg->wParam == lastMessage.wParam &&
        msg->lParam == lastMessage.lParam) {
        TranslateMessage(&lastMessage);
        DispatchMessageA(&lastMessage);
    } else if (msg->window && msg->window->proc) {
        msg->window->proc(msg->window, msg->message, msg->wParam, msg->lParam);
    }
}

void sysPostQuitMessage(int code) {
    PostQuitMessage(code);
}

long sysDefWindowProc(SysWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (!window || !window->window) return 0;
    return (long)DefWindowProcA(window->window, message, wParam, lParam);
}

void sysSleep(int milliseconds) {
    Sleep((DWORD)milliseconds);
}

// A frame that drew nothing waits for the next message or a short while.
static void waitWhenIdle(unsigned frame) {
    if (frame & SYS_FRAME_IDLE) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
}

int sysRun(const SysAppCallbacks* app) {
    return sysRunLoop(app, SysLoopSteps{nullptr, waitWhenIdle, nullptr});
}

int sysRunHelper(int, char**) {
    // A mode set with CDS_FULLSCREEN dies with the process: no guardian is needed.
    return -1;
}

double sysMilliseconds() {
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart * 1000.0 / (double)frequency.QuadPart;
}

int sysOpenHeadless(int width, int height, int samples) {
    // Windows has no GL without a window: a window that is never shown stands in.
    return sysOpenHiddenWindowContext(width, height, samples);
}

int sysSetSwapInterval(int interval) {
    typedef BOOL(WINAPI * SwapIntervalEXT)(int);
    SwapIntervalEXT set = (SwapIntervalEXT)(void*)wglGetProcAddress("wglSwapIntervalEXT");
    if (!set) return SYS_UNAVAILABLE;
    return set(interval) ? 1 : 0;
}

// Console stop requests (Ctrl-C, Ctrl-Break, closing the console): the first raises the
// counter, a second ends the process as the default would.
static std::atomic<int>* stopCounter = nullptr;
static std::atomic<int> interruptsCaught{0};

static BOOL WINAPI onConsoleRequest(DWORD) {
    if (interruptsCaught++ > 0) ExitProcess(1);
    if (stopCounter) (*stopCounter)++;
    return TRUE;
}

void sysCatchStopRequests(std::atomic<int>* counter) {
    stopCounter = counter;
    SetConsoleCtrlHandler(onConsoleRequest, TRUE);
}

int sysStderrIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

// Windows has no SIGPIPE: a write to a closed pipe already fails with an error.
void sysIgnoreBrokenPipe() {}

int sysExecutableDir(char* out, int size) {
    if (size > 0) out[0] = '\0';
    // Wide: a folder name outside the ANSI code page has no narrow form at all.
    static wchar_t path[32768];
    DWORD n = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
    if (n == 0 || n >= sizeof path / sizeof path[0]) return 0;
    wchar_t* slash = wcsrchr(path, L'\\');
    if (!slash) return 0;
    *slash = 0;
    return narrow(path, out, size);
}

int sysDisplayAvailable(char*, int) {
    // A Windows desktop always has its display.
    return 1;
}

FILE* sysOpenFile(const char* path, char* why, int whySize) {
    std::wstring name = wide(path);
    struct _stat64 info;
    if (_wstat64(name.c_str(), &info) != 0) {
        snprintf(why, (size_t)whySize, "%s", strerror(errno));
        return nullptr;
    }
    if (!(info.st_mode & _S_IFREG)) {
        snprintf(why, (size_t)whySize, "%s",
                 (info.st_mode & _S_IFDIR) ? "a directory" : "not a regular file");
        return nullptr;
    }
    FILE* f = _wfopen(name.c_str(), L"rb");
    if (!f) snprintf(why, (size_t)whySize, "%s", strerror(errno));
    return f;
}

// Libraries loaded at run time. No recorder uses them on Windows yet; the contract is kept
// whole so that one can.
SysLibrary* sysOpenLibrary(const char* name, char* why, int whySize) {
    HMODULE library = LoadLibraryA(name);
    if (!library && why && whySize > 0) {
        DWORD code = GetLastError();
        char reason[256] = "";
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       reason, sizeof reason, nullptr);
        // The system's text ends in a line break.
        size_t n = strlen(reason);
        while (n > 0 && (reason[n - 1] == '\n' || reason[n - 1] == '\r' || reason[n - 1] == ' '))
            reason[--n] = '\0';
        snprintf(why, (size_t)whySize, "%s: %s (error %lu)", name, n ? reason : "cannot be loaded",
                 (unsigned long)code);
    }
    return (SysLibrary*)library;
}

void* sysLibrarySymbol(SysLibrary* library, const char* name) {
    if (!library) return nullptr;
    return (void*)GetProcAddress((HMODULE)library, name);
}

void sysCloseLibrary(SysLibrary* library) {
    if (library) FreeLibrary((HMODULE)library);
}
