// What the engine needs from the program that hosts it, as one table of hooks.
//
// Lower layers never include the program: they report errors, loading progress and the
// end of the music through these entries, which the host fills in at start-up. An
// unset entry falls back to something harmless (stderr, nothing), so tools and tests can
// use the engine without a host.
#pragma once

enum { BRIX_ICON_ERROR = 0x10, BRIX_ICON_WARNING = 0x30 };

struct BrixHooks {
    // Shows a modal message box. Unset: the text goes to stderr only.
    void (*messageBox)(const char* text, const char* caption, int icon);
    // Runs before a fatal error ends the process: puts the desktop back as it was.
    void (*restoreDisplay)();
    // One content item has been built (one step of the loading bar).
    void (*progress)();
    // A whole asset in a new malloc'd buffer and its size; fatal when it cannot be read.
    // Unset: the path is read from disk.
    void* (*loadFile)(const char* path, int* size);
    // The program's name: the caption of its message boxes and windows, and the prefix of
    // its messages on stderr. Unset: "brix".
    const char* caption;
};

extern BrixHooks brixHooks;

// The host's caption, or "brix" when it sets none.
const char* brixCaption();
// Reports one finished content item to the host.
void brixProgress();
// Reads a whole asset through the host (see loadFile); the caller frees the buffer.
void* brixHostLoadFile(const char* path, int* size);
