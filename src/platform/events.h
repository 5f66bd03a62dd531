// Events: window messages and keys as the engine reads them, the message queue and the
// system's requests to stop. Messages and key codes use the Win32 numbering so the window
// procedure reads the same on every backend.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/base.h"

// Window messages.
enum {
    SYS_WM_DESTROY = 0x0002,
    SYS_WM_SIZE = 0x0005,  // the drawable area's new size: lParam width | height << 16
    SYS_WM_PAINT = 0x000F, // the window's pixels were lost (uncovered): draw them again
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

// The width and height of a SYS_WM_SIZE message's lParam.
inline int sysSizeWidth(intptr_t lParam) {
    return (int)(lParam & 0xFFFF);
}
inline int sysSizeHeight(intptr_t lParam) {
    return (int)((lParam >> 16) & 0xFFFF);
}

typedef long (*SysWindowProc)(SysWindow* window, unsigned message, uintptr_t wParam,
                              intptr_t lParam);

struct SysMessage {
    SysWindow* window; // null for thread messages (quit)
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
};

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
