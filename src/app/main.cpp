// SORVEN 02. Without options the show runs as it always has, everything chosen in its
// setup dialog; the options record it into a video without a window.
#include "app/app.h"
#include "app/record.h"

int main(int argc, char** argv) {
    brixTuneHeap();
    if (argc > 1) return recordCommandLine(argc, argv);
    return brixMain();
}
