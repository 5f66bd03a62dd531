// Stand-in for the sound layer until it lands: a silent clock that runs in real time.
#include "audio/music.h"

#include "platform/platform.h"

float musicBpm = 200.0f;
float heldTime = 0.0f;
float bandLevel[BAND_COUNT];
int beatCount[BAND_COUNT];
int beatHeld[BAND_COUNT] = {1, 1, 1, 1};

static double startMs = 0.0;

void brixMusicStart(const char*, float bpm, int) {
    musicBpm = bpm;
    startMs = sysMilliseconds();
}

float brixMusicTime() {
    if (heldTime != 0.0f) return heldTime;
    return (float)((sysMilliseconds() - startMs) / 60000.0 * musicBpm * 0.0625);
}

void brixMusicSeek(float patterns) { startMs = sysMilliseconds() - patterns * 16.0 / musicBpm * 60000.0; }
void brixMusicStop() {}
const char* brixFmodErrorText(unsigned) { return "Unknown error"; }
void brixAnalyzeSpectrum() {}
