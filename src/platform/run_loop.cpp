/*
 * Runs init, then hands each waiting message to the event callback and its window's procedure,
 * drawing a frame only when none waits, until a frame drops SYS_FRAME_CONTINUE.
 */
#include "platform/run_loop.h"

int sysRunLoop(const SysAppCallbacks* app, const SysLoopSteps& steps) {
    app->init(app->user);
    for (;;) {
        SysMessage msg;
        if (sysPeekMessage(&msg)) {
            app->event(app->user, &msg);
            sysDispatchMessage(&msg);
            continue;
        }
        if (steps.beforeFrame && steps.beforeFrame()) continue;
        unsigned frame = app->frame(app->user);
        // Checked before afterFrame, so afterFrame never sees a frame without SYS_FRAME_CONTINUE.
        if (!(frame & SYS_FRAME_CONTINUE)) break;
        steps.afterFrame(frame);
    }
    if (steps.beforeShutdown) steps.beforeShutdown();
    return app->shutdown(app->user);
}
