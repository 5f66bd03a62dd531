/*
 * Routes messages and fatal failures to the host's hooks, falling back to stderr, and reads whole
 * files when the host sets no loader. Formatted variants print into a static buffer per kind and
 * pass it to the plain call; a fatal one shows the message, restores the display if hooked, then
 * exits.
 */
#include "core/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/hooks.h"

BrixHooks brixHooks = {nullptr, nullptr, nullptr, nullptr, nullptr};

static char fatalBuffer[MESSAGE_BUFFER_SIZE];
static char warnBuffer[MESSAGE_BUFFER_SIZE];

const char* brixCaption() {
    return brixHooks.caption ? brixHooks.caption : "brix";
}

static void showMessage(const char* text, int icon) {
    if (brixHooks.messageBox)
        brixHooks.messageBox(text, brixCaption(), icon);
    else
        fprintf(stderr, "%s: %s\n", brixCaption(), text);
}

void brixProgress() {
    if (brixHooks.progress) brixHooks.progress();
}

void* brixHostLoadFile(const char* path, int* size) {
    if (brixHooks.loadFile) return brixHooks.loadFile(path, size);
    FILE* f = fopen(path, "rb");
    // brixFatalf does not return, so the lines after it always have an open file.
    if (!f) brixFatalf("error opening %s", path);
    long length = -1;
    if (fseek(f, 0, SEEK_END) == 0) length = ftell(f);
    // The size must fit the int written to *size; a failed ftell leaves -1.
    if (length < 0 || length > 0x7fffffffL || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        brixFatalf("error reading %s", path);
    }
    // At least one byte, so an empty file still gives a buffer to free.
    void* data = malloc(length > 0 ? (size_t)length : 1);
    if (!data) brixFatalf("out of memory reading %s", path);
    size_t got = fread(data, 1, (size_t)length, f);
    fclose(f);
    if (got != (size_t)length) brixFatalf("error reading %s", path);
    *size = (int)length;
    return data;
}

void brixFatal(const char* text) {
    showMessage(text, BRIX_ICON_ERROR);
    if (brixHooks.restoreDisplay) brixHooks.restoreDisplay();
    exit(FATAL_EXIT_CODE);
}

void brixFatalf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Text longer than the buffer is cut to MESSAGE_BUFFER_SIZE - 1 characters.
    vsnprintf(fatalBuffer, sizeof fatalBuffer, format, args);
    va_end(args);
    brixFatal(fatalBuffer);
}

void brixWarn(const char* text) {
    showMessage(text, BRIX_ICON_WARNING);
}

void brixWarnf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(warnBuffer, sizeof warnBuffer, format, args);
    va_end(args);
    brixWarn(warnBuffer);
}
