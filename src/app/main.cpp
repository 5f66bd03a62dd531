// SORVEN 02. Options preset or replace the setup dialog, or record the show into a video
// without a window; see --help.
#include <cstring>

#include "app/app.h"
#include "app/options.h"
#include "app/record.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; i++)
        if (!strcmp(argv[i], "--record") || !strcmp(argv[i], "--frames"))
            return recordCommandLine(argc, argv);
    ShowOptions options;
    int code = brixCommandLine(argc, argv, &options);
    return code >= 0 ? code : brixMain(&options);
}
