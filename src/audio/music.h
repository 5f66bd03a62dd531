// The music stream and the show's clock, and the per-frame spectrum analysis.
#pragma once

#include "audio/spectrum.h"

struct SoundStream;

extern float musicBpm;
extern float heldTime;           // 0: running; otherwise the show is held at this time (patterns)
extern SoundStream* musicStream; // null until brixMusicStart, and after brixMusicStop
extern int musicChannel;         // -1 until the stream plays

// How the music is opened: accurate seeking, from memory, and either forward looping or
// the plain 16-bit signed mono default (no loop bit). The loop flag of the stream is
// taken from these words.
enum : unsigned { MUSIC_MODE_LOOP = 0x28002, MUSIC_MODE_ONCE = 0x28130 };

// Called once, from the audio thread, when the stream ends (data is null then).
typedef int (*MusicEndCallback)(void* stream, void* data, int length, int user);

// Starts the music from an asset path (read through the host's file hook); loop repeats
// it; onEnd hears of its end. Fatal when no audio device opens.
void brixMusicStart(const char* path, float bpm, int loop, MusicEndCallback onEnd);
// The playing position in patterns (16 beats), or the held time.
float brixMusicTime();
// Moves the playing position to a time in patterns.
void brixMusicSeek(float patterns);
// Closes the stream, then the sound output.
void brixMusicStop();
// The error texts of the sound layer, by code.
const char* brixFmodErrorText(unsigned code);
// Fatal when the sound layer's version is older than the oldest the show accepts.
void brixCheckSoundVersion(float version);
// A stream position in whole milliseconds as patterns, at musicBpm.
float brixMusicPatterns(int ms);
// Patterns as a stream position in milliseconds, truncated, at musicBpm.
int brixMusicMilliseconds(float patterns);

// Band levels and beat counters, updated once per frame by brixAnalyzeSpectrum.
extern float bandLevel[BAND_COUNT];
extern int beatCount[BAND_COUNT];
extern int beatHeld[BAND_COUNT];
void brixAnalyzeSpectrum();
// Zeroes the band levels and beat counts; beatHeld keeps its state.
void brixResetSpectrumAnalysis();
