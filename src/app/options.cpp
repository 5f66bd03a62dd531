#include "app/options.h"

#include <cstdlib>
#include <cstring>

#ifndef BRIX_VERSION
#define BRIX_VERSION "0"
#endif

namespace {

int setFlag(int* field, int value) {
    *field = value;
    return 1;
}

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

int applyMode(ShowOptions* o, const char* value, char* error, int errorSize) {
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

const OptionSpec* findOption(const char* name, size_t length) {
    for (int i = 0; i < showOptionCount; i++) {
        const OptionSpec& spec = showOptionTable[i];
        if (strlen(spec.name) == length && strncmp(spec.name, name, length) == 0) return &spec;
    }
    return nullptr;
}

// A decimal number of 1 to 5 digits from text, which must then hold `end`; 0 on failure.
int parseDimension(const char* text, char end, int* value, const char** rest) {
    int digits = 0, v = 0;
    while (text[digits] >= '0' && text[digits] <= '9') {
        if (++digits > 5) return 0;
        v = v * 10 + (text[digits - 1] - '0');
    }
    if (digits == 0 || text[digits] != end) return 0;
    *value = v;
    *rest = text + digits + (end ? 1 : 0);
    return 1;
}

} // namespace

const OptionSpec showOptionTable[] = {
    {"--help", nullptr, "show this help and exit", applyHelp},
    {"--version", nullptr, "show the version and exit", applyVersion},
    {"--no-dialog", nullptr, "start at once with the given or default settings", applyNoDialog},
    {"--windowed", nullptr, "run in a window", applyWindowed},
    {"--fullscreen", nullptr, "run full screen (the default)", applyFullScreen},
    {"--mode", "WxH", "display mode (full screen) or window size; default the dialog's choice",
     applyMode},
    {"--aspect", "4:3|16:10|16:9", "shape of the monitor (default 4:3)", applyAspect},
    {"--loop", nullptr, "play the music again and again", applyLoop},
    {"--no-fsaa", nullptr, "no multisample antialiasing", applyNoFsaa},
    {"--stats", nullptr, "draw frame rate and counts over the picture", applyStats},
    {"--no-vsync", nullptr, "do not wait for the display's refresh (to measure)", applyNoVsync},
};
const int showOptionCount = (int)(sizeof showOptionTable / sizeof showOptionTable[0]);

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
    for (int code = 0; code < 3; code++)
        if (text && strcmp(text, names[code]) == 0) return code;
    return -1;
}

int brixParseOptions(int argc, char** argv, ShowOptions* options, char* error, int errorSize) {
    error[0] = '\0';
    int failed = 0;
    for (int i = 1; i < argc && !failed; i++) {
        const char* arg = argv[i];
        const char* equals = strchr(arg, '=');
        size_t nameLength = equals ? (size_t)(equals - arg) : strlen(arg);
        const OptionSpec* spec = strncmp(arg, "--", 2) == 0 ? findOption(arg, nameLength) : nullptr;
        if (!spec) {
            snprintf(error, (size_t)errorSize,
                     strncmp(arg, "-", 1) == 0 ? "unknown option '%s'" : "unexpected argument '%s'",
                     arg);
            failed = 1;
            break;
        }
        const char* value = nullptr;
        if (spec->argument) {
            if (equals)
                value = equals + 1;
            else if (i + 1 < argc)
                value = argv[++i];
            else {
                snprintf(error, (size_t)errorSize, "%s needs a value (%s)", spec->name,
                         spec->argument);
                failed = 1;
                break;
            }
        } else if (equals) {
            snprintf(error, (size_t)errorSize, "%s takes no value", spec->name);
            failed = 1;
            break;
        }
        char reason[200] = "";
        if (!spec->apply(options, value, reason, (int)sizeof reason)) {
            snprintf(error, (size_t)errorSize, "%s: %s", spec->name, reason);
            failed = 1;
        }
    }
    if (failed) return BRIX_OPTIONS_ERROR;
    if (options->help) return BRIX_OPTIONS_HELP;
    return options->version ? BRIX_OPTIONS_VERSION : BRIX_OPTIONS_RUN;
}

void brixPrintUsage(FILE* out) {
    fprintf(out, "usage: sorven02 [options]\n"
                 "Without options the setup dialog asks for the display settings; options set\n"
                 "its choices beforehand.\n\n");
    for (int i = 0; i < showOptionCount; i++) {
        const OptionSpec& spec = showOptionTable[i];
        char left[64];
        snprintf(left, sizeof left, "%s%s%s", spec.name, spec.argument ? " " : "",
                 spec.argument ? spec.argument : "");
        fprintf(out, "  %-28s %s\n", left, spec.help);
    }
}

const char* brixVersionText() {
    return "SORVEN 02 " BRIX_VERSION;
}

int brixCommandLine(int argc, char** argv, ShowOptions* options) {
    char error[256];
    switch (brixParseOptions(argc, argv, options, error, (int)sizeof error)) {
    case BRIX_OPTIONS_HELP:
        brixPrintUsage(stdout);
        return 0;
    case BRIX_OPTIONS_VERSION:
        printf("%s\n", brixVersionText());
        return 0;
    case BRIX_OPTIONS_ERROR:
        fprintf(stderr, "sorven02: %s\n\n", error);
        brixPrintUsage(stderr);
        return 2;
    default:
        return -1;
    }
}
