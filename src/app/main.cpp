// SORVEN 02. Without options the show runs as it always has, everything chosen in its
// setup dialog; the options record it into a video without a window (where the recorder is
// built: not on Windows, whose show takes no options).
#include "app/app.h"
#if BRIX_RECORDER
#include "app/record.h"
#endif

int main(int argc, char** argv) {
#if BRIX_RECORDER
    if (argc > 1) return recordCommandLine(argc, argv);
#else
    (void)argc;
    (void)argv;
#endif
    return brixMain();
}
