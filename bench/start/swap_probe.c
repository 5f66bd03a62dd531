// Preloaded into the show by the start benchmark: reports the moment of every buffer
// swap (CLOCK_MONOTONIC nanoseconds, 8 bytes each) on the descriptor named by
// BRIX_SWAP_PROBE_FD, then swaps. The show itself is not changed for the measurement.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef void (*SwapFn)(void*);

void SDL_GL_SwapWindow(void* window) {
    static SwapFn next = NULL;
    static int fd = -2;
    if (!next) next = (SwapFn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (fd == -2) {
        const char* name = getenv("BRIX_SWAP_PROBE_FD");
        fd = name ? atoi(name) : -1;
    }
    next(window);
    if (fd >= 0) {
        struct timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        int64_t ns = (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
        if (write(fd, &ns, sizeof ns) != (ssize_t)sizeof ns) fd = -1;
    }
}
