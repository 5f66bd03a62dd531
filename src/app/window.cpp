#include "app/window.h"

#include <cstdlib>

#include "app/app.h"
#include "core/error.h"
#include "app/extensions.h"
#include "core/math.h"
#include "render/limits.h"
#include "render/state.h"

SysWindow* mainWindow = nullptr;
SysGLContext mainContext = nullptr;
SysWindow* msWindow = nullptr;
SysGLContext msContext = nullptr;
int recreatingWindow = 0;
int windowWidth = 0;
int windowHeight = 0;
int aspectFollowsWindow = 0;

// The mode displayModeIndex names, with a requested window size in its place when the
// show runs in a window (the colour depth stays the desktop's).
static int windowMode(int fullScreen, SysDisplayMode* mode) {
    if (!sysEnumDisplayMode(displayModeIndex, mode)) return 0;
    if (!fullScreen && windowWidth > 0 && windowHeight > 0) {
        mode->width = windowWidth;
        mode->height = windowHeight;
    }
    return 1;
}

static long probeWindowProc(SysWindow* w, unsigned m, uintptr_t wp, intptr_t lp) {
    return sysDefWindowProc(w, m, wp, lp);
}

// Every driver the show runs on (GL 1.3 with four texture units) takes this much; only a
// larger window is worth a look at the driver's limits first.
static const int sizeEveryDriverTakes = 2048;

void brixCheckWindowSize(int width, int height, int depthBits) {
    if (width <= sizeEveryDriverTakes && height <= sizeEveryDriverTakes) return;
    // Asked of a small hidden window, before the show's own is made: a window and its
    // screen-sized textures beyond the limits would take gigabytes only to fail.
    SysPixelFormat format = {24, 0, depthBits, 0, 0};
    SysWindow* probe =
        sysCreateWindow("SORVEN 02 probe", 0, 0, 64, 64, 0, &format, probeWindowProc);
    if (!probe) return; // the show's own window will say what is wrong
    GLSizeLimits limits = {0, 0, 0, 0};
    SysGLContext context = sysCreateGLContext(probe);
    if (context && sysMakeCurrent(probe, context)) {
        limits = brixGLSizeLimits();
        sysMakeCurrent(nullptr, nullptr);
    }
    sysDeleteGLContext(context);
    sysDestroyWindow(probe);
    char why[256];
    if (limits.viewportWidth > 0 && !brixScreenFits(limits, width, height, why, (int)sizeof why))
        brixFatalf("A window of %s", why);
}

SysWindow* brixCreateWindow(int fullScreen, int depthBits, const char* title, int x, int y,
                            SysWindowProc proc) {
    SysDisplayMode mode;
    if (!windowMode(fullScreen, &mode)) return nullptr;
    brixCheckWindowSize(mode.width, mode.height, depthBits);
    screenWidth = mode.width;
    screenHeight = mode.height;

    SysPixelFormat format = {mode.bitsPerPixel, 0, depthBits, 0, 0};
    SysWindow* window = sysCreateWindow(title, fullScreen ? 0 : x, fullScreen ? 0 : y, mode.width,
                                        mode.height, fullScreen, &format, proc);
    if (!window) {
        brixWarn("RegisterClass failed");
        return nullptr;
    }
    // Known from here on, so that a failure below still tears the window down.
    mainWindow = window;

    if (fullScreen && sysChangeDisplayMode(window, &mode) != SYS_DISP_CHANGE_SUCCESSFUL)
        return nullptr;
    sysShowCursor(fullScreen ? 0 : 1);
    sysShowWindow(window);

    mainContext = sysCreateGLContext(window);
    if (!mainContext) return nullptr;
    if (!sysMakeCurrent(window, mainContext)) return nullptr;
    return window;
}

int brixCreateMultisampleWindow(int fullScreen, int depthBits, const char* title, int x, int y,
                                SysWindowProc proc) {
    // Take down the first window; its destruction must not end the show.
    if (mainContext) {
        sysMakeCurrent(nullptr, nullptr);
        sysDeleteGLContext(mainContext);
        mainContext = nullptr;
    }
    if (mainWindow) {
        recreatingWindow = 1;
        sysDestroyWindow(mainWindow);
        recreatingWindow = 0;
        mainWindow = nullptr;
    }

    SysDisplayMode mode;
    if (!windowMode(fullScreen, &mode)) return 0;

    // 4 samples, 24 colour bits, 8 alpha bits, the given depth, no stencil.
    SysPixelFormat format = {24, 8, depthBits, 0, 4};
    msWindow = sysCreateWindow(title, fullScreen ? 0 : x, fullScreen ? 0 : y, mode.width,
                               mode.height, fullScreen, &format, proc);
    if (!msWindow)
        brixFatal("Did not find any suitable pixelformats with multisampling, try without FSAA");
    // The mode is still in force; this makes the new window full screen in it (where a
    // mode belongs to a window, it now passes to this one).
    if (fullScreen && sysChangeDisplayMode(msWindow, &mode) != SYS_DISP_CHANGE_SUCCESSFUL) return 0;
    sysShowCursor(fullScreen ? 0 : 1);
    sysShowWindow(msWindow);

    msContext = sysCreateGLContext(msWindow);
    if (!msContext) return 0;
    if (!sysMakeCurrent(msWindow, msContext)) return 0;
    return 1;
}

const char* brixDisplayChangeName(int result) {
    switch (result) {
    case 1:
        return "DISP_CHANGE_RESTART";
    case -1:
        return "DISP_CHANGE_FAILED";
    case -2:
        return "DISP_CHANGE_BADMODE";
    case -3:
        return "DISP_CHANGE_NOTUPDATED";
    case -4:
        return "DISP_CHANGE_BADFLAGS";
    case -5:
        return "DISP_CHANGE_BADPARAM";
    case -6:
        return "DISP_CHANGE_BADDUALVIEW";
    default:
        return "unknown result";
    }
}

static void tearDown(SysWindow** window, SysGLContext* context) {
    if (*context) {
        sysMakeCurrent(nullptr, nullptr);
        sysDeleteGLContext(*context);
        *context = nullptr;
    }
    if (*window) {
        sysDestroyWindow(*window);
        *window = nullptr;
    }
}

void brixRestoreDisplay() {
    // Both sets, whichever exist: a fatal error can arrive between the two windows.
    if (fsaaEnabled) {
        tearDown(&msWindow, &msContext);
        tearDown(&mainWindow, &mainContext);
    } else {
        tearDown(&mainWindow, &mainContext);
        tearDown(&msWindow, &msContext);
    }
    sysShowCursor(1);
    if (fullScreen == 1) {
        int result = sysRestoreDisplayMode();
        if (result != SYS_DISP_CHANGE_SUCCESSFUL)
            brixWarnf("Error restoring display mode: %s", brixDisplayChangeName(result));
    }
}

void brixCheckWindowFramebuffer() {
    char why[128];
    if (!brixWindowFramebufferReady(why, (int)sizeof why))
        brixFatalf("A window of %dx%d got no framebuffer from this GL (%s): too large for the "
                   "driver's memory; a smaller --mode may work",
                   screenWidth, screenHeight, why);
}

void brixCheckColorDepth() {
    FramebufferBits bits = brixFramebufferBits();
    if (bits.red + bits.green + bits.blue < 24) brixFatal("Failed to initialize 24bpp mode");
}
