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
// The playing position in patterns (16 beats), or the held time (brixMusicMoment's).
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

// The beat detector steps on a clock of music time, not once per frame: an analysis tick
// every 1/60 s of the music (every 735 stream frames), each on the 1024 frames that end
// at it. A frame runs every tick after the previous frame's position up to its own, so
// the beat counts at any moment are the same at any frame rate.
enum { ANALYSIS_TICK_RATE = 60, ANALYSIS_TICK_FRAMES = SPECTRUM_RATE / ANALYSIS_TICK_RATE };

// Where the analysis reads the music: fills bins with the spectrum of the 1024 mono frames
// that end at stream frame `end` (frames end - 1024 to end - 1).
typedef void (*SpectrumSource)(void* source, long long end, float* bins);

// The analysis of one frame at stream frame `position`: the detector steps on every tick
// after the previous frame's position up to and including `position`, then bandLevel is
// set to the spectrum at `position` itself. Beat counts only grow.
void brixAnalyzeAt(long long position, SpectrumSource spectrumAt, void* source);
// The live show's per-frame analysis: brixAnalyzeAt at the playing position of the music.
void brixAnalyzeSpectrum();
// After a seek or a held frame: the next frame starts ticking from its own position
// (a position behind the previous one, as when a loop starts over, does the same).
void brixRestartAnalysisClock();
// Zeroes the band levels and beat counts and starts the clock at the start of the music,
// tick 0 included; beatHeld keeps its state.
void brixResetSpectrumAnalysis();
// The stream frame of a time in seconds, to the nearest frame.
long long brixMusicFrameAt(double seconds);

// One moment of the music, read once per frame and handed to everything the frame draws
// from, so that the analysis, the timeline and the overlays all see the same instant.
struct MusicMoment {
    float patterns;            // the show's time
    long long position;        // the stream frame the analysis ends at
    SpectrumSource spectrumAt; // where the analysis reads the music
    void* source;
};
// The live show's moment: the playing position, read once. Held (Pause), the held time,
// and the music is sent back to it every 100 ms so that a short snippet repeats; nothing
// waits.
MusicMoment brixMusicMoment();
// The analysis of one frame at the moment (brixAnalyzeAt at its position and source).
void brixAnalyzeMoment(const MusicMoment& moment);
// The spectrum sources of the live show: a playing stream (source: the SoundStream), and
// silence before the music starts.
void brixStreamSpectrumSource(void* stream, long long end, float* bins);
void brixSilentSpectrumSource(void* source, long long end, float* bins);
