/* Preloaded into the show by the fault cases, to provoke what no input can:
 *   BRIX_FAULT_CRASH_ON_FILE=PATH     the first buffer swap after PATH exists writes
 *                                     through a null pointer (a real SIGSEGV, in the
 *                                     middle of the show's work, when the test is ready)
 *   BRIX_FAULT_HOLD_FIRST_WINDOW_MS=N the first read of the GL extension string takes N ms
 *                                     longer, so the first window stays up that long
 *                                     before the multisample window replaces it */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static long setting(const char* name) {
    const char* value = getenv(name);
    return value ? atol(value) : 0;
}

void SDL_GL_SwapWindow(void* window) {
    static void (*real)(void*);
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    const char* crashOn = getenv("BRIX_FAULT_CRASH_ON_FILE");
    if (crashOn && access(crashOn, F_OK) == 0) *(volatile int*)0 = 1;
    if (real) real(window);
}

const GLubyte* glGetString(GLenum name) {
    static const GLubyte* (*real)(GLenum);
    static int held;
    if (!real) real = (const GLubyte* (*)(GLenum))dlsym(RTLD_NEXT, "glGetString");
    long hold = setting("BRIX_FAULT_HOLD_FIRST_WINDOW_MS");
    if (name == GL_EXTENSIONS && hold > 0 && !held) {
        held = 1;
        struct timespec t = {hold / 1000, (hold % 1000) * 1000000L};
        nanosleep(&t, NULL);
    }
    return real ? real(name) : NULL;
}
