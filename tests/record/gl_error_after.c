/* Preloaded into the recorder: after BRIX_GL_ERROR_AFTER_READS picture read-backs the
 * next glGetError reports GL_OUT_OF_MEMORY, a fatal error in the middle of a recording. */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <dlfcn.h>
#include <stdlib.h>

static int reads;

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                  void* pixels) {
    static void (*real)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    if (!real)
        real = (void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))dlsym(
            RTLD_NEXT, "glReadPixels");
    reads++;
    real(x, y, width, height, format, type, pixels);
}

GLenum glGetError(void) {
    static GLenum (*real)(void);
    static int reported;
    if (!real) real = (GLenum(*)(void))dlsym(RTLD_NEXT, "glGetError");
    const char* after = getenv("BRIX_GL_ERROR_AFTER_READS");
    if (after && !reported && reads >= atoi(after)) {
        reported = 1;
        return GL_OUT_OF_MEMORY;
    }
    return real();
}
