// The command line: one table of options, parsed into one plain record. Each option is a
// row of the table (name, argument, help, the function that stores it), so an option is
// added by adding a field and a row; the usage text is made from the table.
#pragma once

#include <cstdio>

#include "record/record.h"

// What the command line asked for. Fields an option did not touch keep the values here,
// which are the dialog's own defaults ("not given" where the dialog decides).
struct ShowOptions {
    int showDialog = 1;  // --no-dialog: 0, run with the given or default settings
    int fullScreen = -1; // --windowed 0, --fullscreen 1; -1: not given (full screen)
    int modeWidth = 0;   // --mode WxH; 0 x 0: not given
    int modeHeight = 0;
    int aspectCode = -1; // --aspect: 0 4:3, 1 16:10, 2 16:9; -1: not given (4:3)
    int loop = 0;        // --loop
    int fsaa = 1;        // --no-fsaa: 0
    int stats = 0;       // --stats: the statistics overlay over every frame
    int vsync = 1;       // --no-vsync: 0
    int sound = 1;       // --no-sound: 0, a silent device that keeps time
    int renderer = -1;   // --renderer: a BrixRendererChoice; -1: not given (BRIX_RENDERER, auto)
    double at = -1.0;    // --at S: draw the moment S seconds into the music and hold it; -1: play
    int help = 0;        // --help
    int version = 0;     // --version
    // The recorder's options (recordOptionTable) fill `record` and set `recording`; --aspect
    // serves both. A recording has no window and no dialog, so the show's own options
    // other than --aspect are refused beside it; `showOnly` names the first one given.
    int recording = 0;
    RecordOptions record;
    const char* showOnly = nullptr;
};

// One option of the show. `argument` names its value in the usage ("WxH"), null for a
// flag. `apply` stores the option in the record; for a bad value it returns 0 and writes
// why into error (errorSize bytes), without the option's name, which the parser adds.
// `showOnly`: meaningless for a recording.
struct ShowOptionInfo {
    const char* name;
    const char* argument;
    const char* help;
    int (*apply)(ShowOptions* options, const char* value, char* error, int errorSize);
    int showOnly;
};

extern const ShowOptionInfo showOptionTable[];
extern const int showOptionCount;

// A key of the show and what it does, for the usage and the manual page.
struct ShowKeyInfo {
    const char* key;
    const char* action;
};
extern const ShowKeyInfo showKeyTable[];
extern const int showKeyCount;

enum { BRIX_OPTIONS_RUN, BRIX_OPTIONS_HELP, BRIX_OPTIONS_VERSION, BRIX_OPTIONS_ERROR };

// Parses argv[1..argc-1] into *options: the show's table, then the recorder's. A value
// follows its option as the next argument or after "=" ("--mode 800x600",
// "--mode=800x600"). Of contradicting options the last wins. Recorder options must make
// one recording (checkRecordOptions), with --aspect as its aspect (default 16:9 there). Returns
// BRIX_OPTIONS_ERROR with a one-line reason in error for an unknown option, a missing or bad value
// or a stray argument; else BRIX_OPTIONS_HELP or BRIX_OPTIONS_VERSION when asked (help first), else
// BRIX_OPTIONS_RUN.
int brixParseOptions(int argc, char** argv, ShowOptions* options, char* error, int errorSize);

// "WxH" with both sides from 1 to 16384; 1 on success.
int brixParseSize(const char* text, int* width, int* height);
// "4:3", "16:10" or "16:9" to the aspect code 0, 1, 2; -1 for anything else.
int brixParseAspect(const char* text);

// The usage: synopsis lines, one line per option of both tables (with the short forms -h
// and -v), and the keys.
void brixPrintUsage(FILE* out);
// "SORVEN 02 <version>".
const char* brixVersionText();

// Handles the command line as the program does: help and version on stdout (0), an error
// and the usage on stderr (2), else -1 with *options filled for the run.
int brixCommandLine(int argc, char** argv, ShowOptions* options);
