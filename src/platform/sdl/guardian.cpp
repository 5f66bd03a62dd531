// The display guardian (see guardian.h): the show's side, which starts it and talks to it,
// and the guardian's own side, which saves the screen's layout and puts it back.
#include "platform/sdl/guardian.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/hooks.h"

namespace {

const char guardianMarker[] = "--brix-display-guardian";
const int guardianFd = 3; // the guardian's end of the socket, in the guardian

// The show's side. Plain ints: the crash handler reads them.
int guardianSocket = -1;
pid_t guardianPid = -1;
int guardianFailed = 0; // it could not start once: running without it

const int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previousCrashAction[sizeof crashSignals / sizeof crashSignals[0]];

int sendByte(int fd, char byte) {
    // A guardian killed by hand must not take the show with it through SIGPIPE.
    return send(fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
}

// Reads one byte within timeoutMs (a signal may lengthen the wait); 0 on end of file,
// timeout or error.
char receiveByte(int fd, int timeoutMs) {
    struct pollfd p = {fd, POLLIN, 0};
    int ready;
    do
        ready = poll(&p, 1, timeoutMs);
    while (ready < 0 && errno == EINTR); // Ctrl-C during the start is no reason to give up
    if (ready <= 0) return 0;
    char byte = 0;
    return read(fd, &byte, 1) == 1 ? byte : 0;
}

// Waits up to about two seconds for the guardian to exit, then ends it; no zombie stays.
void reap(pid_t pid) {
    for (int i = 0; i < 200; i++) {
        if (waitpid(pid, nullptr, WNOHANG) != 0) return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Signal handler: X calls are not safe here (the crash may be inside Xlib, holding its
// lock), so the guardian restores the mode on the show's word, while the show still
// lives; a core dump may take seconds before the socket would close. Then the signal
// takes its former course (the default action, unless a sanitizer runtime put its own
// handler there), so the process still dies of it.
void onCrash(int signal, siginfo_t* info, void*) {
    int fd = guardianSocket;
    if (fd >= 0 && sendByte(fd, 'C')) receiveByte(fd, 3000);
    for (size_t i = 0; i < sizeof crashSignals / sizeof crashSignals[0]; i++)
        if (crashSignals[i] == signal) sigaction(signal, &previousCrashAction[i], nullptr);
    // A fault happens again when the handler returns; a signal that was sent is sent again.
    if (info->si_code <= 0) raise(signal);
}

void catchCrashes() {
    static int caught = 0;
    if (caught) return;
    caught = 1;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof crashSignals / sizeof crashSignals[0]; i++)
        sigaction(crashSignals[i], &action, &previousCrashAction[i]);
}

// The guardian's side: the screen's layout as XRandR describes it.
enum { MAX_CRTCS = 16, MAX_OUTPUTS = 8 };

struct SavedCrtc {
    RRCrtc id;
    RRMode mode;
    int x, y;
    Rotation rotation;
    int outputCount;
    RROutput outputs[MAX_OUTPUTS];
};

struct SavedLayout {
    int width, height, widthMM, heightMM;
    int crtcCount;
    SavedCrtc crtcs[MAX_CRTCS];
};

int ignoreXError(Display*, XErrorEvent*) {
    return 0; // a CRTC that cannot take its old mode back: the others still can
}

int saveLayout(Display* display, SavedLayout* layout) {
    int eventBase, errorBase;
    if (!XRRQueryExtension(display, &eventBase, &errorBase)) return 0;
    int screen = DefaultScreen(display);
    Window root = RootWindow(display, screen);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources) return 0;
    memset(layout, 0, sizeof *layout);
    layout->width = DisplayWidth(display, screen);
    layout->height = DisplayHeight(display, screen);
    layout->widthMM = DisplayWidthMM(display, screen);
    layout->heightMM = DisplayHeightMM(display, screen);
    for (int i = 0; i < resources->ncrtc && layout->crtcCount < MAX_CRTCS; i++) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (!info) continue;
        SavedCrtc& c = layout->crtcs[layout->crtcCount++];
        c.id = resources->crtcs[i];
        c.mode = info->mode;
        c.x = info->x;
        c.y = info->y;
        c.rotation = info->rotation;
        c.outputCount = info->noutput < MAX_OUTPUTS ? info->noutput : MAX_OUTPUTS;
        memcpy(c.outputs, info->outputs, sizeof(RROutput) * (size_t)c.outputCount);
        XRRFreeCrtcInfo(info);
    }
    XRRFreeScreenResources(resources);
    return 1;
}

int sameCrtc(const SavedCrtc& c, const XRRCrtcInfo* info) {
    if (info->mode != c.mode || info->x != c.x || info->y != c.y || info->rotation != c.rotation ||
        info->noutput != c.outputCount)
        return 0;
    return memcmp(info->outputs, c.outputs, sizeof(RROutput) * (size_t)c.outputCount) == 0;
}

// Puts every CRTC and the screen size back as saved; touches nothing that is unchanged,
// so a second call is harmless. 1 when something had to change.
int restoreLayout(const SavedLayout* layout) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0; // the X server is gone, and its modes with it
    XSetErrorHandler(ignoreXError);
    int screen = DefaultScreen(display);
    Window root = RootWindow(display, screen);
    int changed = 0;
    XGrabServer(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources) {
        // The screen at least as large as both layouts while the CRTCs move, so that each
        // fits; then exactly the saved size.
        int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
        if (width < layout->width || height < layout->height)
            XRRSetScreenSize(display, root, width > layout->width ? width : layout->width,
                             height > layout->height ? height : layout->height, layout->widthMM,
                             layout->heightMM);
        for (int i = 0; i < layout->crtcCount; i++) {
            const SavedCrtc& c = layout->crtcs[i];
            XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, c.id);
            if (!info) continue;
            if (!sameCrtc(c, info)) {
                XRRSetCrtcConfig(display, resources, c.id, CurrentTime, c.x, c.y, c.mode,
                                 c.rotation, const_cast<RROutput*>(c.outputs), c.outputCount);
                changed = 1;
            }
            XRRFreeCrtcInfo(info);
        }
        if (width != layout->width || height != layout->height) {
            XRRSetScreenSize(display, root, layout->width, layout->height, layout->widthMM,
                             layout->heightMM);
            changed = 1;
        }
        XRRFreeScreenResources(resources);
    }
    XUngrabServer(display);
    XSync(display, False);
    XCloseDisplay(display);
    return changed;
}

} // namespace

int guardianStart() {
    if (guardianSocket >= 0) return 1;
    if (guardianFailed) return 0;
    guardianFailed = 1; // until it reports ready
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
    char fdText[] = {(char)('0' + guardianFd), '\0'};
    char name[] = "sorven02 display guardian";
    char marker[sizeof guardianMarker];
    memcpy(marker, guardianMarker, sizeof marker);
    // The guardian runs before any host hooks are set: it takes the caption along.
    char caption[64];
    snprintf(caption, sizeof caption, "%s", brixCaption());
    char* args[] = {name, marker, fdText, caption, nullptr};
    pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec. The guardian's end on fd 3 without
        // close-on-exec; every other descriptor but the standard ones closed.
        if (ends[1] == guardianFd)
            fcntl(guardianFd, F_SETFD, 0);
        else
            dup2(ends[1], guardianFd);
        syscall(SYS_close_range, guardianFd + 1, ~0U, 0);
        execv("/proc/self/exe", args);
        _exit(127);
    }
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return 0;
    }
    if (receiveByte(ends[0], 5000) != 'R') {
        // No X server it can reach, no XRandR, or too slow: the show goes on without it.
        // Killed, not told: once it had saved a layout, an end of file would make it
        // restore that layout under the show's feet.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(ends[0]);
        return 0;
    }
    guardianSocket = ends[0];
    guardianPid = pid;
    guardianFailed = 0;
    catchCrashes();
    return 1;
}

void guardianEnd(int restored) {
    if (guardianSocket < 0) return;
    int fd = guardianSocket;
    guardianSocket = -1;
    if (restored) sendByte(fd, 'E');
    close(fd);
    reap(guardianPid);
    guardianPid = -1;
}

int guardianMain(int argc, char** argv) {
    if (argc != 4 || strcmp(argv[1], guardianMarker) != 0) return -1;
    int fd = atoi(argv[2]);
    prctl(PR_SET_NAME, "sorven02-guard");
    // Requests to stop are for the show (Ctrl-C reaches the whole process group): the
    // guardian ends when the show does, and not before.
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);

    SavedLayout layout;
    Display* display = XOpenDisplay(nullptr);
    int saved = display && saveLayout(display, &layout);
    if (display) XCloseDisplay(display);
    if (!saved || !sendByte(fd, 'R')) return 1;

    for (;;) {
        char byte = receiveByte(fd, -1);
        if (byte == 'E') return 0;
        // A hung X server must not keep the guardian alive for ever.
        alarm(10);
        int changed = restoreLayout(&layout);
        alarm(0);
        if (changed) fprintf(stderr, "%s: display mode restored after an abnormal end\n", argv[3]);
        if (byte != 'C') return 0;
        sendByte(fd, 'A'); // and on until the crashed show's socket closes
    }
}
