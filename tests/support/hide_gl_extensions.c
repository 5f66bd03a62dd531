/* Preloaded into a test process: glGetString(GL_EXTENSIONS) without the extensions named
 * (blank-separated) in BRIX_HIDE_GL_EXTENSIONS. Stands in for a driver that lacks them;
 * Mesa's own override cannot remove an always-on extension alone. */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

static int hidden(const char* name, size_t length, const char* hide) {
    while (*hide) {
        size_t n = strcspn(hide, " ");
        if (n == length && memcmp(hide, name, n) == 0) return 1;
        hide += n;
        while (*hide == ' ')
            hide++;
    }
    return 0;
}

const GLubyte* glGetString(GLenum name) {
    static const GLubyte* (*real)(GLenum);
    static char* filtered;
    if (!real) real = (const GLubyte* (*)(GLenum))dlsym(RTLD_NEXT, "glGetString");
    const GLubyte* value = real ? real(name) : NULL;
    const char* hide = getenv("BRIX_HIDE_GL_EXTENSIONS");
    if (name != GL_EXTENSIONS || !value || !hide) return value;

    const char* all = (const char*)value;
    free(filtered);
    filtered = malloc(strlen(all) + 1);
    if (!filtered) return value;
    char* out = filtered;
    while (*all) {
        size_t n = strcspn(all, " ");
        if (n && !hidden(all, n, hide)) {
            if (out != filtered) *out++ = ' ';
            memcpy(out, all, n);
            out += n;
        }
        all += n;
        while (*all == ' ')
            all++;
    }
    *out = 0;
    return (const GLubyte*)filtered;
}

/* And glGetIntegerv with GL_MAX_TEXTURE_SIZE and GL_MAX_VIEWPORT_DIMS no larger than
 * BRIX_GL_MAX_TEXTURE_SIZE and BRIX_GL_MAX_VIEWPORT (one number for both sides): a driver
 * with smaller limits than this one. */
static void cap(GLint* value, const char* variable) {
    const char* text = getenv(variable);
    if (!text) return;
    GLint most = (GLint)atoi(text);
    if (*value > most) *value = most;
}

void glGetIntegerv(GLenum name, GLint* values) {
    static void (*real)(GLenum, GLint*);
    if (!real) real = (void (*)(GLenum, GLint*))dlsym(RTLD_NEXT, "glGetIntegerv");
    if (real) real(name, values);
    if (name == GL_MAX_TEXTURE_SIZE) cap(&values[0], "BRIX_GL_MAX_TEXTURE_SIZE");
    if (name == GL_MAX_VIEWPORT_DIMS) {
        cap(&values[0], "BRIX_GL_MAX_VIEWPORT");
        cap(&values[1], "BRIX_GL_MAX_VIEWPORT");
    }
}

/* With BRIX_GL_NO_WINDOW_BUFFER set, glReadPixels fails as it does on a driver that could
 * not allocate a large window's buffers ("missing readbuffer"): nothing read, and
 * GL_INVALID_OPERATION from the next glGetError. */
static GLenum pendingError = GL_NO_ERROR;

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                  void* pixels) {
    static void (*real)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    if (getenv("BRIX_GL_NO_WINDOW_BUFFER")) {
        pendingError = GL_INVALID_OPERATION;
        return;
    }
    if (!real)
        real = (void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))dlsym(
            RTLD_NEXT, "glReadPixels");
    if (real) real(x, y, width, height, format, type, pixels);
}

GLenum glGetError(void) {
    static GLenum (*real)(void);
    if (pendingError != GL_NO_ERROR) {
        GLenum e = pendingError;
        pendingError = GL_NO_ERROR;
        return e;
    }
    if (!real) real = (GLenum(*)(void))dlsym(RTLD_NEXT, "glGetError");
    return real ? real() : GL_NO_ERROR;
}
