// The per-frame analysis of what is heard: band levels and beat counters.
#include "audio/music.h"

#include <cstring>

#include "audio/stream.h"

float bandLevel[BAND_COUNT];
int beatCount[BAND_COUNT];
// Every band starts held, so its first beat needs a quiet moment first. Starting the
// music does not re-arm it.
int beatHeld[BAND_COUNT] = {1, 1, 1, 1};

void brixResetSpectrumAnalysis() {
    memset(bandLevel, 0, sizeof bandLevel);
    memset(beatCount, 0, sizeof beatCount);
}

void brixAnalyzeSpectrum() {
    float bins[SPECTRUM_BINS];
    if (musicStream)
        brixStreamGetSpectrum(musicStream, bins);
    else
        memset(bins, 0, sizeof bins);
    brixBeatStep(bins, bandLevel, beatCount, beatHeld);
}
