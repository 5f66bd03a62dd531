/*
 * Reports errors through platform message boxes. The fatal path shows the box, restores the
 * display and exits with FATAL_EXIT_CODE, while warnings only show the box. The formatting
 * variants write into static buffers and then call the plain form.
 */
#include "app/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "app/window.h"
#include "platform/platform.h"
#include "render/gl.h"

static const char* const messageCaption = "SORVEN 02";
static char fatalBuffer[MESSAGE_BUFFER_SIZE];
// Separate buffers keep a warning's formatting apart from a fatal message's; both cut text at
// MESSAGE_BUFFER_SIZE.
static char warnBuffer[MESSAGE_BUFFER_SIZE];

void brixFatal(const char* text) {
    sysMessageBox(text, messageCaption, SYS_ICON_ERROR);
    // The display is restored after the box is dismissed and before the process ends.
    brixRestoreDisplay();
    exit(FATAL_EXIT_CODE);
}

void brixFatalf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(fatalBuffer, sizeof fatalBuffer, format, args);
    va_end(args);
    brixFatal(fatalBuffer);
}

void brixWarn(const char* text) { sysMessageBox(text, messageCaption, SYS_ICON_WARNING); }

void brixWarnf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(warnBuffer, sizeof warnBuffer, format, args);
    va_end(args);
    brixWarn(warnBuffer);
}

const char* brixGLErrorName(unsigned error) {
    switch (error) {
    case 0x0500: return "GL_INVALID_ENUM";
    case 0x0501: return "GL_INVALID_VALUE";
    case 0x0502: return "GL_INVALID_OPERATION";
    case 0x0503: return "GL_STACK_OVERFLOW";
    case 0x0504: return "GL_STACK_UNDERFLOW";
    case 0x0505: return "GL_OUT_OF_MEMORY";
    // Any other code reports a generic name.
    default: return "UNKNOWN GL_ERROR";
    }
}

void brixCheckGLError() {
    // glGetError returns one recorded error per call; since the first is fatal, any others go
    // unreported.
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) brixFatal(brixGLErrorName(error));
}
