// The process: the frame loop the platform owns, time, helper processes, the executable's
// folder, the console, and libraries loaded at run time.
#pragma once

#include "platform/base.h"
#include "platform/events.h"

// ---------------------------------------------------------------------------------------
// The frame loop. The program hands the platform its callbacks and the platform runs the
// loop, calling frame once a frame: a platform whose main thread must return to the system
// every frame (a browser, a mobile or embedded host) calls it from the system's own frame
// callback; the desktop backends run a loop of their own. Nothing the callbacks do waits.

// What a frame tells the loop, as flag bits.
enum {
    SYS_FRAME_CONTINUE = 1 << 0, // call frame again; without it the loop ends
    SYS_FRAME_IDLE = 1 << 1      // nothing was drawn: the loop may wait a little (or for a
                                 // message) before the next frame instead of spinning
};

struct SysAppCallbacks {
    void* user;
    // Once, before anything else.
    void (*init)(void* user);
    // Once a frame, whenever no message is waiting; SYS_FRAME_* bits.
    unsigned (*frame)(void* user);
    // Each message, before the platform hands it to its window's procedure.
    void (*event)(void* user, const SysMessage* message);
    // Once, after the last frame; its result is the program's exit code.
    int (*shutdown)(void* user);
};

// Runs the program: init, then messages (event, then the window's procedure) and frames in
// turn until a frame leaves out SYS_FRAME_CONTINUE, then shutdown. Returns shutdown's
// exit code.
int sysRun(const SysAppCallbacks* app);

// Milliseconds of a monotonic clock (the headless backend's advances with its frames).
double sysMilliseconds();
// Waits at least this long. For tests and tools only: the engine and the show never wait.
void sysSleep(int milliseconds);

// Helper processes that a backend starts from the program's own executable (the SDL
// backend's display guardian, which restores the display mode after an abnormal end).
// main calls this first: when argv names such a helper it runs it and returns its exit
// code; otherwise it returns -1 at once.
int sysRunHelper(int argc, char** argv);

// The folder of the running program's executable, without a trailing separator, into
// out (size bytes, NUL-terminated, UTF-8). Its length, or 0 when it cannot be told or does
// not fit.
int sysExecutableDir(char* out, int size);

// ---------------------------------------------------------------------------------------
// Console programs (the recorder).

// 1 when the standard error stream is a terminal (a progress line may rewrite itself).
int sysStderrIsTerminal();
// A write to a pipe whose reader has gone fails with an error instead of ending the
// process (SIGPIPE ignored where there is one): a closed stderr must not cut a recording.
void sysIgnoreBrokenPipe();

// ---------------------------------------------------------------------------------------
// Libraries loaded at run time, for features that only some runs need (the recorder's
// encoders), so the show starts without them.

struct SysLibrary;

// Loads a library by file name or path; null on failure, with the system's reason in why
// ("unavailable on this platform" where nothing can be loaded at run time).
SysLibrary* sysOpenLibrary(const char* name, char* why, int whySize);
// The address of the library's exported symbol of that name, or null when it has none.
void* sysLibrarySymbol(SysLibrary* library, const char* name);
// Unloads the library; addresses taken from it are no longer valid.
void sysCloseLibrary(SysLibrary* library);
