#include "fake_driver.h"

#include <dlfcn.h>

#include "render/gl.h"

static const char* fakedExtensions = nullptr;
static int fakedUnits = 0;

void fakeExtensions(const char* extensions) {
    fakedExtensions = extensions;
}
void fakeTextureUnits(int units) {
    fakedUnits = units;
}

// The engine is linked statically into this program, so its calls land here; the context
// creation inside SDL fetches its own pointers and keeps talking to the real library.
extern "C" const GLubyte* glGetString(GLenum name) {
    static auto real = (const GLubyte* (*)(GLenum))dlsym(RTLD_NEXT, "glGetString");
    if (name == GL_EXTENSIONS && fakedExtensions) return (const GLubyte*)fakedExtensions;
    return real(name);
}

extern "C" void glGetIntegerv(GLenum name, GLint* value) {
    static auto real = (void (*)(GLenum, GLint*))dlsym(RTLD_NEXT, "glGetIntegerv");
    if (name == GL_MAX_TEXTURE_UNITS_ARB && fakedUnits) {
        *value = fakedUnits;
        return;
    }
    real(name, value);
}
