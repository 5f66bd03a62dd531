/*
 * Gives a backend a current GL context without a shown window, by creating one through the
 * backend's own sysCreateWindow and making a new context current on it.
 */
#include "platform/hidden_window.h"

#include "core/hooks.h"
#include "platform/platform.h"

// Every message gets default handling, so a close request destroys the window.
static long hiddenWindowProc(SysWindow* w, unsigned m, uintptr_t wp, intptr_t lp) {
    return sysDefWindowProc(w, m, wp, lp);
}

int sysOpenHiddenWindowContext(int width, int height, int samples) {
    SysPixelFormat format = {32, 8, 16, 0, samples > 0 ? samples : 0};
    SysWindow* window =
        sysCreateWindow(brixCaption(), 0, 0, width, height, 0, &format, hiddenWindowProc);
    if (!window) return 0;
    SysGLContext context = sysCreateGLContext(window);
    return context && sysMakeCurrent(window, context);
}
