// What the POSIX backends (SDL, headless) share: opening data files safely, the terminal,
// broken-pipe and stop-signal settings of the process, and libraries loaded at run time.
#include "platform/posix/posix.h"

#include "platform/platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

// What a path that is not a regular file is, for the message.
static const char* fileKind(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

FILE* sysOpenFile(const char* path, char* why, int whySize) {
    // Looked at before opening: opening a FIFO waits for a writer, and opening some
    // devices does something.
    struct stat info;
    if (stat(path, &info) != 0) {
        snprintf(why, (size_t)whySize, "%s", strerror(errno));
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        snprintf(why, (size_t)whySize, "%s", fileKind(info.st_mode));
        return nullptr;
    }
    // Without blocking all the same, should the path change in between; checked again.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        snprintf(why, (size_t)whySize, "%s", strerror(errno));
        return nullptr;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        snprintf(why, (size_t)whySize, "%s",
                 S_ISREG(info.st_mode) ? strerror(errno) : fileKind(info.st_mode));
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        snprintf(why, (size_t)whySize, "%s", strerror(errno));
        close(fd);
    }
    return f;
}

int sysStderrIsTerminal() {
    return isatty(STDERR_FILENO);
}

void sysIgnoreBrokenPipe() {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

// Libraries loaded at run time. Every symbol is bound at load (RTLD_NOW), so a library
// that does not fit fails here, not in the middle of a recording; RTLD_LOCAL keeps its
// names out of the way of everything loaded later.
SysLibrary* sysOpenLibrary(const char* name, char* why, int whySize) {
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library && why && whySize > 0) {
        const char* reason = dlerror();
        snprintf(why, (size_t)whySize, "%s", reason ? reason : "cannot be loaded");
    }
    return (SysLibrary*)library;
}

void* sysLibrarySymbol(SysLibrary* library, const char* name) {
    // A null handle would be RTLD_DEFAULT: every library of the process.
    return library ? dlsym(library, name) : nullptr;
}

void sysCloseLibrary(SysLibrary* library) {
    if (library) dlclose(library);
}

void posixCatchStopSignals(void (*handler)(int)) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}
