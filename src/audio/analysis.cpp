// The analysis of the music: band levels and beat counters, on a clock of music time.
#include "audio/music.h"

#include <cmath>
#include <cstring>

#include "audio/stream.h"

float bandLevel[BAND_COUNT];
int beatCount[BAND_COUNT];
// Every band starts held, so its first beat needs a quiet moment first. Starting the
// music does not re-arm it.
int beatHeld[BAND_COUNT] = {1, 1, 1, 1};

namespace {

// The next tick to run, or -1: the next frame starts the clock at its own position.
long long nextTick = 0;
long long lastPosition = 0;

} // namespace

void brixStreamSpectrumSource(void* stream, long long end, float* bins) {
    brixStreamSpectrumAt((SoundStream*)stream, end, bins);
}

void brixSilentSpectrumSource(void*, long long, float* bins) {
    memset(bins, 0, sizeof(float) * SPECTRUM_BINS);
}

void brixResetSpectrumAnalysis() {
    memset(bandLevel, 0, sizeof bandLevel);
    memset(beatCount, 0, sizeof beatCount);
    nextTick = 0;
    lastPosition = 0;
}

void brixRestartAnalysisClock() {
    nextTick = -1;
}

long long brixMusicFrameAt(double seconds) {
    return llround(seconds * SPECTRUM_RATE);
}

void brixAnalyzeAt(long long position, SpectrumSource spectrumAt, void* source) {
    if (position < 0) position = 0;
    // From a new position the clock runs on from the first tick after it.
    if (nextTick < 0 || position < lastPosition) nextTick = position / ANALYSIS_TICK_FRAMES + 1;
    lastPosition = position;

    float bins[SPECTRUM_BINS];
    float tickLevel[BAND_COUNT];
    for (; nextTick * ANALYSIS_TICK_FRAMES <= position; nextTick++) {
        spectrumAt(source, nextTick * ANALYSIS_TICK_FRAMES, bins);
        brixBeatStep(bins, tickLevel, beatCount, beatHeld);
    }
    // The levels a frame draws with are those of its own moment.
    spectrumAt(source, position, bins);
    brixBandLevels(bins, bandLevel);
}

void brixAnalyzeSpectrum() {
    if (musicStream)
        brixAnalyzeAt(brixStreamGetPosition(musicStream), brixStreamSpectrumSource, musicStream);
    else
        brixAnalyzeAt(0, brixSilentSpectrumSource, nullptr);
}

void brixAnalyzeMoment(const MusicMoment& moment) {
    brixAnalyzeAt(moment.position, moment.spectrumAt, moment.source);
}
