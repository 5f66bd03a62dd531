// The show's music: one Ogg stream played from the memory copy of its asset, and the
// clock in patterns that everything animated reads.
#include "audio/music.h"

#include <cstdio>
#include <cstdlib>

#include "audio/stream.h"
#include "core/error.h"
#include "core/hooks.h"
#include "platform/platform.h"

float musicBpm = 0.0f;
float heldTime = 0.0f;
SoundStream* musicStream = nullptr;
int musicChannel = -1;

// The stream decodes from this copy while it plays; it is kept for the life of the process.
static void* musicData = nullptr;
static char musicPath[256];

static const float oldestSoundVersion = 3.71f;

static const char* const soundErrorTexts[] = {
    "No errors",
    "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
    "This command failed because FSOUND_Init was not called",
    "Error initializing output device.",
    "The output device is already in use and cannot be reused.",
    "Playing the sound failed.",
    "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
    "Error setting cooperative level for hardware.",
    "Error creating hardware sound buffer.",
    "File not found",
    "Unknown file format",
    "Error loading file",
    "Not enough memory ",
    "The version number of this file format is not supported",
    "An invalid parameter was passed to this function",
    "Tried to use an EAX command on a non EAX enabled channel or output.",
    "Failed to allocate a new channel",
    "Recording not supported on this device",
    "Required Mediaplayer codec is not installed",
};

const char* brixFmodErrorText(unsigned code) {
    if (code < sizeof soundErrorTexts / sizeof soundErrorTexts[0]) return soundErrorTexts[code];
    return "Unknown error";
}

void brixCheckSoundVersion(float version) {
    if (version < oldestSoundVersion) brixFatal("FMOD: Wrong DLL version!");
}

float brixMusicPatterns(int ms) {
    return (float)(ms / 60000.0 * musicBpm * 0.0625);
}

int brixMusicMilliseconds(float patterns) {
    // Multiplying before dividing keeps whole patterns on whole milliseconds (pattern 3
    // is 14400 ms, not 14399), so Page Down always reaches the next pattern.
    return (int)((double)patterns * 16.0 * 60000.0 / (double)musicBpm);
}

void brixMusicStart(const char* path, float bpm, int loop, MusicEndCallback onEnd) {
    brixResetSpectrumAnalysis();
    musicBpm = bpm;

    brixCheckSoundVersion(brixSoundVersion());
    // The default output device, at 44100 Hz; there is no output or driver to choose.
    if (!brixSoundInit(SOUND_RATE)) {
        int error = brixSoundGetError();
        brixSoundClose();
        brixFatal(brixFmodErrorText((unsigned)error));
    }

    int length = 0;
    musicData = brixHostLoadFile(path, &length);
    musicStream = brixStreamOpen(musicData, loop ? MUSIC_MODE_LOOP : MUSIC_MODE_ONCE, length);
    // A show without its music has no clock, so a stream that cannot open or play is
    // fatal, with the layer's text for why.
    if (!musicStream) {
        if (brixSoundGetErrorDetail()[0]) brixFatalf("%s: %s", path, brixSoundGetErrorDetail());
        brixFatalf("%s (%s)", brixFmodErrorText(brixSoundGetError()), path);
    }
    snprintf(musicPath, sizeof musicPath, "%s", path);
    // The end notification; an Ogg stream carries no sync points, so there is no other.
    brixStreamSetEndCallback(musicStream, onEnd);

    // The spectrum needs no switching on: the layer always keeps what it played.
    if (musicChannel < 0) {
        if (!brixStreamPlay(musicStream))
            brixFatalf("%s (%s)", brixFmodErrorText(brixSoundGetError()), path);
        musicChannel = 0;
    }
    // One analysis step before the first frame: bands that are quiet now become armed.
    brixAnalyzeSpectrum();
}

// While held: when the music was last sent back to the held time, and the position it
// was sent to, which every frame until the next return analyses.
static double heldSeekMs = -1.0e9;
static long long heldPosition = 0;

MusicMoment brixMusicMoment() {
    MusicMoment m = {0.0f, 0, brixSilentSpectrumSource, nullptr};
    if (musicStream) {
        m.spectrumAt = brixStreamSpectrumSource;
        m.source = musicStream;
    }
    if (heldTime == 0.0f) {
        heldSeekMs = -1.0e9;
        if (!musicStream) return m;
        // The position once; the time is that position's, as brixStreamGetTime gives it.
        m.position = brixStreamGetPosition(musicStream);
        m.patterns = brixMusicPatterns((int)(brixStreamMsOfFrame(musicStream, m.position) + 1e-9));
        return m;
    }
    // Held: a short snippet from the held time repeats, returning every 100 ms.
    double now = sysMilliseconds();
    if (now - heldSeekMs >= 100.0) {
        heldSeekMs = now;
        brixMusicSeek(heldTime);
        heldPosition = musicStream ? brixStreamGetPosition(musicStream) : 0;
    }
    m.position = heldPosition;
    m.patterns = heldTime;
    return m;
}

float brixMusicTime() {
    return brixMusicMoment().patterns;
}

void brixMusicSeek(float patterns) {
    if (musicStream) brixStreamSetTime(musicStream, brixMusicMilliseconds(patterns));
    // The beats between the old position and the new one were never heard.
    brixRestartAnalysisClock();
}

void brixMusicStop() {
    // The show has ended there as at the music's end; say why it ended early.
    long long damaged = musicStream ? brixStreamDamagedAt(musicStream) : -1;
    if (damaged >= 0)
        brixWarnf("%s: damaged data at %.3f s (sample %lld); the music ends there", musicPath,
                  brixStreamMsOfFrame(musicStream, damaged) / 1000.0, damaged);
    brixStreamClose(musicStream);
    // Nothing decodes from the copy any more.
    free(musicData);
    musicData = nullptr;
    musicStream = nullptr;
    musicChannel = -1;
    brixSoundClose();
}
