// Stand-ins for the engine's error reporting: no boxes, no display to restore, and a
// fatal error returns to the harness instead of ending the process.
#include "fuzz_support.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "app/error.h"

jmp_buf fuzzFatalJump;

void brixFatal(const char* text) {
    if (getenv("BRIX_FUZZ_VERBOSE")) fprintf(stderr, "fatal: %s\n", text);
    longjmp(fuzzFatalJump, 1);
}

void brixFatalf(const char* format, ...) {
    char text[MESSAGE_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    brixFatal(text);
}

void brixWarn(const char* text) {
    if (getenv("BRIX_FUZZ_VERBOSE")) fprintf(stderr, "warning: %s\n", text);
}

void brixWarnf(const char* format, ...) {
    char text[MESSAGE_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    brixWarn(text);
}
