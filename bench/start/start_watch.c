// One start of the show, watched from outside on an X server (Xvfb): starts the program,
// waits for its setup dialog to be mapped, presses Return on it after a fixed wait, and
// times the buffer swaps that the preloaded swap probe reports. Prints one line:
//
//   dialog_ms=D frame_ms=F peak_rss_mib=M swaps=N
//
// D: from just before the program is started to the dialog's window being mapped.
// F: from Return to the swap of the first show frame, less the show's fixed 2 s pause.
//    The first show frame is the first swap after a gap of more than 1.5 s (the pause).
// M: the program's peak resident memory (the kernel's count, at exit).
//
//   start_watch PROBE.so [--whole] -- PROGRAM [ARGS...]
//
// Without --whole the show is stopped with SIGTERM right after its first frame. With
// --whole (give the program --no-dialog) Page Down is pressed every 0.8 s from the first
// frame on, so every pattern of the show is drawn, until the music ends; M is then the
// peak of a whole show.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static int64_t nowNs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

static int nameIs(Display* d, Window w, const char* want) {
    char* name = NULL;
    int same = 0;
    if (XFetchName(d, w, &name) && name) {
        same = strcmp(name, want) == 0;
        XFree(name);
    }
    return same;
}

static void pressKey(Display* d, Window focus, KeySym sym) {
    XSetInputFocus(d, focus, RevertToPointerRoot, CurrentTime);
    KeyCode code = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XFlush(d);
}

static int ignoreXErrors(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

int main(int argc, char** argv) {
    int whole = 0, first = 2;
    // START_WATCH_VERBOSE=1: every swap's time on stderr, to see where the loading goes.
    const int verbose = getenv("START_WATCH_VERBOSE") != NULL;
    if (argc < 4) {
        fprintf(stderr, "usage: start_watch PROBE.so [--whole] -- PROGRAM [ARGS...]\n");
        return 2;
    }
    if (strcmp(argv[first], "--whole") == 0) whole = 1, first++;
    if (strcmp(argv[first], "--") == 0) first++;

    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "start_watch: no X display\n");
        return 2;
    }
    XSetErrorHandler(ignoreXErrors);
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    int swaps[2];
    if (pipe(swaps) != 0) return 2;
    char fdText[16];
    snprintf(fdText, sizeof fdText, "%d", swaps[1]);
    setenv("BRIX_SWAP_PROBE_FD", fdText, 1);
    setenv("LD_PRELOAD", argv[1], 1);

    const int64_t start = nowNs();
    pid_t child = fork();
    if (child == 0) {
        execv(argv[first], argv + first);
        _exit(127);
    }
    close(swaps[1]);

    int64_t dialogAt = 0, returnAt = 0, lastSwap = 0, frameAt = 0, nextPage = 0;
    int swapCount = 0, pages = 0, stopped = 0;
    Window dialog = 0, show = 0;
    const int64_t deadline = start + (whole ? 400LL : 120LL) * 1000000000;
    for (;;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != MapNotify) continue;
            if (!dialog && nameIs(d, e.xmap.window, "BRIX")) {
                dialog = e.xmap.window;
                dialogAt = nowNs();
            } else if (nameIs(d, e.xmap.window, "SORVEN 02")) {
                show = e.xmap.window; // the last one mapped: the multisample window
            }
        }
        // Return half a second after the dialog appeared, so it has the focus; the wait
        // is the viewer's and is not counted.
        if (dialog && !returnAt && nowNs() - dialogAt > 500000000) {
            returnAt = nowNs();
            pressKey(d, dialog, XK_Return);
        }
        if (whole && frameAt && show && pages < 40 && nowNs() >= nextPage) {
            pressKey(d, show, XK_Next);
            pages++;
            nextPage = nowNs() + 800000000;
        }
        if (!stopped && (nowNs() > deadline || (frameAt && !whole))) {
            kill(child, SIGTERM);
            stopped = 1;
        }

        struct pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {swaps[0], POLLIN, 0}};
        int ready = poll(fds, 2, 20);
        if (ready > 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
            int64_t at;
            ssize_t n = read(swaps[0], &at, sizeof at);
            if (n == (ssize_t)sizeof at) {
                swapCount++;
                if (verbose)
                    fprintf(stderr, "swap %d at %.1f ms after %s\n", swapCount,
                            (at - (returnAt ? returnAt : start)) / 1e6,
                            returnAt ? "Return" : "start");
                if (!frameAt && lastSwap && at - lastSwap > 1500000000LL) frameAt = at;
                lastSwap = at;
            } else if (n == 0) {
                break; // the program and its descendants closed the pipe: it has ended
            }
        }
    }
    int status = 0;
    struct rusage usage;
    wait4(child, &status, 0, &usage);
    XCloseDisplay(d);

    if (!returnAt && !whole) returnAt = start; // --no-dialog: from the start
    if (whole && !returnAt) returnAt = start;
    printf("dialog_ms=%.1f frame_ms=%.1f peak_rss_mib=%.1f swaps=%d exit=%d\n",
           dialogAt ? (dialogAt - start) / 1e6 : -1.0,
           frameAt ? (frameAt - returnAt) / 1e6 - 2000.0 : -1.0, usage.ru_maxrss / 1024.0,
           swapCount, WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status));
    return frameAt ? 0 : 1;
}
