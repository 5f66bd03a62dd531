// The loop behind every backend's sysRun: messages first (the program's event callback,
// then the window's procedure), a frame whenever none is waiting, until a frame leaves
// out SYS_FRAME_CONTINUE. Each backend adds only its own steps around the frame.
#pragma once

#include "platform/platform.h"

struct SysLoopSteps {
    // Before a frame; nonzero takes the turn instead of the frame. May be null.
    int (*beforeFrame)();
    // After a frame that goes on, with its SYS_FRAME_* bits (wait when idle, move a clock).
    void (*afterFrame)(unsigned frame);
    // After the last frame, before the program's shutdown. May be null.
    void (*beforeShutdown)();
};

int sysRunLoop(const SysAppCallbacks* app, const SysLoopSteps& steps);
