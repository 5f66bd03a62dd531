/*
 * Turns GL error values into names, and a failed frame check into a fatal stop carrying that name;
 * brixTakeGLError reads one value per call.
 */
#include "render/glerror.h"

#include "core/error.h"
#include "render/gl.h"

const char* brixGLErrorName(unsigned error) {
    switch (error) {
    case 0x0500:
        return "GL_INVALID_ENUM";
    case 0x0501:
        return "GL_INVALID_VALUE";
    case 0x0502:
        return "GL_INVALID_OPERATION";
    case 0x0503:
        return "GL_STACK_OVERFLOW";
    case 0x0504:
        return "GL_STACK_UNDERFLOW";
    case 0x0505:
        return "GL_OUT_OF_MEMORY";
    // Any other value, 0 included, shares this name.
    default:
        return "UNKNOWN GL_ERROR";
    }
}

unsigned brixTakeGLError() {
    return (unsigned)glGetError();
}

void brixCheckGLError() {
    unsigned error = brixTakeGLError();
    if (error != GL_NO_ERROR) brixFatal(brixGLErrorName(error));
}
