/*
 * Parses the command line into ShowOptions. Each show option is a table entry with an apply
 * function, and a separate recorder table takes over dashed names the show table lacks, switching
 * to recording. After the loop, help, version and recording checks decide the outcome.
 * brixCommandLine turns that outcome into an exit code, or -1 to go on. The usage text is printed
 * from the same tables.
 */
#include "app/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "render/renderer.h"

#ifndef BRIX_VERSION
// Used when the build defines no version; it is joined to the name by string literal concatenation
// in brixVersionText.
#define BRIX_VERSION "0"
#endif

namespace {

// Always succeeds, so each flag option's apply function returns 1.
int setFlag(int* field, int value) {
    *field = value;
    return 1;
}

// Flag options ignore their value and error arguments; brixParseOptions has already rejected
// "=value" for them.
int applyHelp(ShowOptions* o, const char*, char*, int) {
    return setFlag(&o->help, 1);
}
int applyVersion(ShowOptions* o, const char*, char*, int) {
    return setFlag(&o->version, 1);
}
int applyWindowed(ShowOptions* o, const char*, char*, int) {
    return setFlag(&o->fullScreen, 0);
}
int applyFullScreen(ShowOptions* o, const char*, char*, int) {
    return setFlag(&o->fullScreen, 1);
}
int applyLoop(ShowOptions* o, const char*, char*, int) {
    return setFlag(&o->loop, 1);
}
int applyNoFsaa(ShowOptions* o, const char*, char*, int) {
    return setFlag(&o->fsaa, 0);
}
int applyNoDialog(ShowOptions* o, const char*, char*, int) {
    return setFlag(&o->showDialog, 0);
}
int applyStats(ShowOptions* o, const char*, char*, int) {
    return setFlag(&o->stats, 1);
}
int applyNoVsync(ShowOptions* o, const char*, char*, int) {
    return setFlag(&o->vsync, 0);
}
int applyNoSound(ShowOptions* o, const char*, char*, int) {
    return setFlag(&o->sound, 0);
}

int applyMode(ShowOptions* o, const char* value, char* error, int errorSize) {
    // brixParseSize writes only on success, so a rejected size leaves the earlier width and
    // height.
    if (brixParseSize(value, &o->modeWidth, &o->modeHeight)) return 1;
    snprintf(error, (size_t)errorSize, "'%s' is not a size such as 800x600", value);
    return 0;
}

int applyAspect(ShowOptions* o, const char* value, char* error, int errorSize) {
    int code = brixParseAspect(value);
    if (code >= 0) {
        o->aspectCode = code;
        return 1;
    }
    snprintf(error, (size_t)errorSize, "'%s' is not one of 4:3, 16:10, 16:9", value);
    return 0;
}

int applyRenderer(ShowOptions* o, const char* value, char* error, int errorSize) {
    int choice = brixParseRenderer(value);
    if (choice >= 0) {
        o->renderer = choice;
        return 1;
    }
    snprintf(error, (size_t)errorSize, "'%s' is not one of fixed, shader, auto", value);
    return 0;
}

int applyAt(ShowOptions* o, const char* value, char* error, int errorSize) {
    char* end = nullptr;
    errno = 0;
    // A null value is treated as a failed parse through the -1.0 default.
    double seconds = value ? strtod(value, &end) : -1.0;
    // The whole text must be a number with no range error, from 0 up to but not including 86400.
    // "12.5" gives 12.5, while "12s" fails on the trailing 's' and "-1" fails the lower bound.
    if (value && end != value && *end == '\0' && errno == 0 && seconds >= 0.0 &&
        seconds < 86400.0) {
        o->at = seconds;
        return 1;
    }
    snprintf(error, (size_t)errorSize, "'%s' is not a number of seconds, 0 or more", value);
    return 0;
}

// Compares exactly length characters and requires equal lengths, so "--mo" does not match "--mode"
// and "--mode=800x600" matches with length 6.
bool sameName(const char* name, const char* arg, size_t length) {
    return strlen(name) == length && strncmp(name, arg, length) == 0;
}

// The one-letter forms that every command-line user tries first.
struct ShortOption {
    const char* shortName;
    const char* name;
};
// Each entry maps a short form to the long name found in showOptionTable.
const ShortOption shortOptions[] = {{"-h", "--help"}, {"-v", "--version"}};

// Used only when printing help, to show the short form beside the long one.
const char* shortFormOf(const char* name) {
    for (const ShortOption& s : shortOptions)
        if (strcmp(s.name, name) == 0) return s.shortName;
    return nullptr;
}

// Short forms are first rewritten to their long names. "-h=1" thus becomes --help and then fails
// with "takes no value".
const ShowOptionInfo* findOption(const char* name, size_t length) {
    for (const ShortOption& s : shortOptions)
        if (sameName(s.shortName, name, length)) {
            name = s.name;
            length = strlen(name);
        }
    for (int i = 0; i < showOptionCount; i++)
        if (sameName(showOptionTable[i].name, name, length)) return &showOptionTable[i];
    return nullptr;
}

// The recorder's own options; its --aspect is the show's, found first.
const RecordOptionInfo* findRecordOption(const char* name, size_t length) {
    // A linear scan; it is only reached for dashed names the show table lacks, so show options win
    // over recorder options of the same name.
    for (int i = 0; i < recordOptionCount; i++)
        if (sameName(recordOptionTable[i].name, name, length)) return &recordOptionTable[i];
    return nullptr;
}

// A value given with "=" or as the next argument; null (with the reason) when missing.
const char* optionValue(int argc, char** argv, int* i, const char* equals, const char* name,
                        const char* argument, char* error, int errorSize) {
    // "--mode=" yields an empty string, and the apply function then rejects it.
    if (equals) return equals + 1;
    // Advancing *i makes the caller's loop skip the consumed argument; the next argument is taken
    // even if it starts with '-'.
    if (*i + 1 < argc) return argv[++*i];
    snprintf(error, (size_t)errorSize, "%s needs a value (%s)", name, argument);
    return nullptr;
}

// A decimal number of 1 to 5 digits from text, which must then hold `end`; 0 on failure.
// Digits only: no sign, no blank, no leading zero.
int parseDimension(const char* text, char end, int* value, const char** rest) {
    // Also rejects "0" itself and forms such as "0800".
    if (text[0] == '0') return 0;
    int digits = 0, v = 0;
    while (text[digits] >= '0' && text[digits] <= '9') {
        // Stopping after five digits caps the value at 99999, so v cannot overflow.
        if (++digits > 5) return 0;
        v = v * 10 + (text[digits - 1] - '0');
    }
    // No digits, or a character other than end after them, fails.
    if (digits == 0 || text[digits] != end) return 0;
    *value = v;
    *rest = text + digits + (end ? 1 : 0);
    return 1;
}

} // namespace

// Printed in this order by --help. The last field marks options that make no sense for a
// recording; a recording that uses one is rejected by name.
const ShowOptionInfo showOptionTable[] = {
    {"--help", nullptr, "show this help and exit", applyHelp, 0},
    {"--version", nullptr, "show the version and exit", applyVersion, 0},
    {"--no-dialog", nullptr, "start at once with the given or default settings", applyNoDialog, 1},
    {"--windowed", nullptr, "run in a window", applyWindowed, 1},
    {"--fullscreen", nullptr, "run full screen (the default)", applyFullScreen, 1},
    {"--mode", "WxH", "display mode (full screen) or window size; default the dialog's choice",
     applyMode, 1},
    {"--aspect", "4:3|16:10|16:9", "shape of the monitor (default 4:3; a recording's own shape)",
     applyAspect, 0},
    {"--loop", nullptr, "play the music again and again", applyLoop, 1},
    {"--no-fsaa", nullptr, "no multisample antialiasing", applyNoFsaa, 1},
    {"--stats", nullptr, "draw frame rate and counts over the picture", applyStats, 1},
    {"--no-vsync", nullptr, "do not wait for the display's refresh (to measure)", applyNoVsync, 1},
    {"--no-sound", nullptr, "play without sound (no output device needed)", applyNoSound, 1},
    {"--renderer", "fixed|shader|auto",
     "fixed-function or shader drawing (default auto; also BRIX_RENDERER)", applyRenderer, 0},
    {"--at", "S", "draw the moment S seconds into the music and hold it (to check pictures)",
     applyAt, 1},
};
const int showOptionCount = (int)(sizeof showOptionTable / sizeof showOptionTable[0]);

// Both sides must lie in 1 to 16384: "800x600" passes, while "20000x10", "800X600" and "800x600 "
// fail.
int brixParseSize(const char* text, int* width, int* height) {
    int w = 0, h = 0;
    const char* rest = text;
    if (!text || !parseDimension(rest, 'x', &w, &rest) || !parseDimension(rest, '\0', &h, &rest))
        return 0;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return 0;
    *width = w;
    *height = h;
    return 1;
}

int brixParseAspect(const char* text) {
    static const char* const names[] = {"4:3", "16:10", "16:9"};
    // Exact, case-sensitive match; the codes agree with the dialog's aspect list.
    for (int code = 0; code < 3; code++)
        if (text && strcmp(text, names[code]) == 0) return code;
    return -1;
}

// Applies arguments left to right and stops at the first error, leaving its reason in error.
int brixParseOptions(int argc, char** argv, ShowOptions* options, char* error, int errorSize) {
    error[0] = '\0';
    int failed = 0;
    for (int i = 1; i < argc && !failed; i++) {
        const char* arg = argv[i];
        // Only the first '=' splits name from value; the value may contain more.
        const char* equals = strchr(arg, '=');
        size_t nameLength = equals ? (size_t)(equals - arg) : strlen(arg);
        // Recorder options need two dashes, while show options, including the short forms, need
        // only one.
        bool dashed = strncmp(arg, "--", 2) == 0;
        const ShowOptionInfo* option = arg[0] == '-' ? findOption(arg, nameLength) : nullptr;
        const RecordOptionInfo* recorder =
            dashed && !option ? findRecordOption(arg, nameLength) : nullptr;
        // recording is set even when the recorder option fails; the loop's failed test then ends
        // parsing.
        if (recorder) {
            const char* value = recorder->value
                                    ? optionValue(argc, argv, &i, equals, recorder->name,
                                                  recorder->value, error, errorSize)
                                    : "";
            const char* reason = nullptr;
            // A recorder flag written with "=" is refused.
            if (!recorder->value && equals) {
                snprintf(error, (size_t)errorSize, "%s takes no value", recorder->name);
                failed = 1;
            } else if (!value) {
                failed = 1;
            } else if (!recorder->apply(&options->record, value, &reason)) {
                snprintf(error, (size_t)errorSize, "%s", reason ? reason : recorder->name);
                failed = 1;
            }
            options->recording = 1;
            continue;
        }
        if (!option) {
            // A word without a leading dash is reported as unexpected rather than unknown.
            snprintf(error, (size_t)errorSize,
                     arg[0] == '-' ? "unknown option '%s'" : "unexpected argument '%s'", arg);
            failed = 1;
            break;
        }
        const char* value = nullptr;
        if (option->argument) {
            value = optionValue(argc, argv, &i, equals, option->name, option->argument, error,
                                errorSize);
            if (!value) {
                failed = 1;
                break;
            }
        } else if (equals) {
            snprintf(error, (size_t)errorSize, "%s takes no value", option->name);
            failed = 1;
            break;
        }
        // The apply function writes its own reason, which is prefixed with the option's name.
        char reason[200] = "";
        if (!option->apply(options, value, reason, (int)sizeof reason)) {
            snprintf(error, (size_t)errorSize, "%s: %s", option->name, reason);
            failed = 1;
        }
        // Only the first show-only option is remembered, for the recording error below.
        if (option->showOnly && !options->showOnly) options->showOnly = option->name;
    }
    // An error beats help: "--help --bogus" reports the unknown option, not the help.
    if (failed) return BRIX_OPTIONS_ERROR;
    if (options->help) return BRIX_OPTIONS_HELP;
    if (options->version) return BRIX_OPTIONS_VERSION;
    if (options->recording) {
        static const float ratios[] = {4.0f / 3.0f, 16.0f / 10.0f, 16.0f / 9.0f};
        // --aspect is not show-only, so it carries over into the recording's aspect before the
        // recorder's checks.
        if (options->aspectCode >= 0) options->record.aspect = ratios[options->aspectCode];
        const char* reason = nullptr;
        if (options->showOnly) {
            snprintf(error, (size_t)errorSize, "%s is for the show, not for a recording",
                     options->showOnly);
            return BRIX_OPTIONS_ERROR;
        }
        if (!checkRecordOptions(options->record, &reason)) {
            snprintf(error, (size_t)errorSize, "%s", reason);
            return BRIX_OPTIONS_ERROR;
        }
    }
    return BRIX_OPTIONS_RUN;
}

// Builds a left column such as "-h, --help" or "--mode WxH" and pads it to 28 characters.
static void printOption(FILE* out, const char* name, const char* argument, const char* help) {
    char left[64];
    const char* shortName = shortFormOf(name);
    snprintf(left, sizeof left, "%s%s%s%s%s", shortName ? shortName : "", shortName ? ", " : "",
             name, argument ? " " : "", argument ? argument : "");
    fprintf(out, "  %-28s %s\n", left, help);
}

// The keys during the show, as the window procedure handles them.
const ShowKeyInfo showKeyTable[] = {
    {"Escape", "end the show"},
    {"Pause", "hold the picture and the music on the moment; again to go on"},
    {"Page Up", "back to the start of the previous pattern (4.8 s)"},
    {"Page Down", "on to the start of the next pattern"},
    {"Home", "back to the start of the music"},
};
// Derived from the table, so a new key row needs no count change.
const int showKeyCount = (int)(sizeof showKeyTable / sizeof showKeyTable[0]);

void brixPrintUsage(FILE* out) {
    // The recording lines and section appear only when there are recorder options.
    fprintf(out, "usage: sorven02 [options]               the show\n");
    // Only what this build can do: the Windows program has no recorder.
    if (recordOptionCount > 0)
        fprintf(out,
                "       sorven02 --record FILE [options]  the show into a video, no window\n"
                "       sorven02 --frames DIR [options]   the show into pictures, no window\n");
    fprintf(out, "Without options the setup dialog asks for the display settings; options set\n"
                 "its choices beforehand.\n\n");
    for (int i = 0; i < showOptionCount; i++)
        printOption(out, showOptionTable[i].name, showOptionTable[i].argument,
                    showOptionTable[i].help);
    if (recordOptionCount > 0) {
        fprintf(out, "\nrecording (with --aspect):\n");
        for (int i = 0; i < recordOptionCount; i++) {
            const RecordOptionInfo& info = recordOptionTable[i];
            // Recorder entries that are also show options, such as --aspect, are skipped because
            // they were already printed above.
            if (!findOption(info.name, strlen(info.name)))
                printOption(out, info.name, info.value, info.help);
        }
    }
    fprintf(out, "\nkeys during the show:\n");
    for (int i = 0; i < showKeyCount; i++)
        fprintf(out, "  %-28s %s\n", showKeyTable[i].key, showKeyTable[i].action);
}

const char* brixVersionText() {
    return "SORVEN 02 " BRIX_VERSION;
}

// 0 when everything written to stdout arrived; else 1 with the reason on stderr (a full
// disk or a closed pipe must not pass for an answer given).
static int finishStdout() {
    // The flush pushes out buffered text so that a write failure shows up here and not at exit.
    if (fflush(stdout) == 0 && !ferror(stdout)) return 0;
    // errno is saved before fprintf can change it; zero falls back to a generic reason.
    int why = errno;
    fprintf(stderr, "sorven02: cannot write to standard output: %s\n",
            why ? strerror(why) : "write error");
    return 1;
}

// Returns the process exit code when parsing already settled the run (help, version, error), or -1
// when the caller should go on with options.
int brixCommandLine(int argc, char** argv, ShowOptions* options) {
    char error[256];
    switch (brixParseOptions(argc, argv, options, error, (int)sizeof error)) {
    case BRIX_OPTIONS_HELP:
        brixPrintUsage(stdout);
        return finishStdout();
    case BRIX_OPTIONS_VERSION:
        printf("%s\n", brixVersionText());
        return finishStdout();
    case BRIX_OPTIONS_ERROR:
        fprintf(stderr, "sorven02: %s\n\n", error);
        brixPrintUsage(stderr);
        // A usage error exits with 2, after the reason and the full usage on stderr.
        return 2;
    default:
        return -1;
    }
}
