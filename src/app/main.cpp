// SORVEN 02. Options preset or replace the setup dialog, or record the show into a video
// without a window; see --help.
#include "app/app.h"
#include "app/options.h"
#include "record/record.h"
#include "platform/platform.h"
#include "render/renderer.h"

int main(int argc, char** argv) {
    int helper = sysRunHelper(argc, argv);
    if (helper >= 0) return helper;
    brixTuneHeap();
    ShowOptions options;
    int code = brixCommandLine(argc, argv, &options);
    if (code >= 0) return code;
    if (options.renderer >= 0) brixRequestRenderer(options.renderer);
    return options.recording ? recordMain(options.record) : brixMain(&options);
}
