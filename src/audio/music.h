// The music stream and the show's clock, and the per-frame spectrum analysis.
#pragma once

#include "audio/spectrum.h"

extern float musicBpm;
extern float heldTime; // 0: running; otherwise the show is held at this time (patterns)

// Starts the music from an asset path; loop repeats it. Fatal when no audio device opens.
void brixMusicStart(const char* path, float bpm, int loop);
// The playing position in patterns (16 beats), or the held time.
float brixMusicTime();
// Moves the playing position to a time in patterns.
void brixMusicSeek(float patterns);
// Closes the stream, then the sound output.
void brixMusicStop();
// The error texts of the sound layer, by code.
const char* brixFmodErrorText(unsigned code);

// Band levels and beat counters, updated once per frame by brixAnalyzeSpectrum.
extern float bandLevel[BAND_COUNT];
extern int beatCount[BAND_COUNT];
extern int beatHeld[BAND_COUNT];
void brixAnalyzeSpectrum();
