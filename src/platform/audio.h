// Audio output: one stereo float device, fed by a fill function on the device's own thread.
#pragma once

#include "platform/base.h"

// Writes `frames` interleaved stereo float frames to `out`. Runs on the audio thread (or,
// where the platform has none, between frames on the main one).
typedef void (*SysAudioFill)(void* user, float* out, int frames);

struct SysAudioDevice;

struct SysAudioFormat {
    int rate;         // frames per second
    int bufferFrames; // frames asked for by each fill call
    // Frames that the device still plays from earlier fills before the first frame of a
    // fill just returned is heard. 0 for drivers that play a buffer as soon as it is
    // filled (SDL's dummy and disk drivers); one buffer for sound servers and cards.
    int latencyFrames;
};

// Why an open failed.
enum {
    SYS_AUDIO_OK = 0,
    SYS_AUDIO_NO_DRIVER = 1, // no audio driver could start
    SYS_AUDIO_NO_DEVICE = 2, // the driver started but no output device opened
    SYS_AUDIO_BAD_FORMAT = 3 // the device cannot take stereo output
};

// Opens the default output device, paused (it plays silence and never calls fill).
// Returns null and sets *error on failure; fills *format with what was obtained.
SysAudioDevice* sysOpenAudio(int rate, int bufferFrames, SysAudioFill fill, void* user,
                             SysAudioFormat* format, int* error);
// Starts or stops calling fill; a paused device plays silence.
void sysPauseAudio(SysAudioDevice* device, int paused);
// After a seek: drops what the device holds ahead of what is heard now, so that the next
// fill is heard next. A device that holds no more than a buffer or two ahead may ignore it.
void sysFlushAudio(SysAudioDevice* device);
// Holds off the fill function while the caller changes what it reads. Keep it short.
void sysLockAudio(SysAudioDevice* device);
void sysUnlockAudio(SysAudioDevice* device);
// Stops the device (waiting for a fill in progress to return) and frees it.
void sysCloseAudio(SysAudioDevice* device);
// The name of the audio driver in use, or "" when none is.
const char* sysAudioDriverName();
// silent 1: the opens that follow give a silent device that takes its buffers at the pace
// of real time (a machine without sound still plays the show at its speed); 0: the
// system's default output again.
void sysSetSilentAudio(int silent);
