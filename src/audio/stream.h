// The sound layer: one output device and one Ogg Vorbis stream decoded from memory on
// the device's thread. It reports the position of the sample being heard, seeks
// sample-accurately, notifies the end of the stream and gives the spectrum of what is
// heard. Calls other than the end notification come from one thread (the main thread).
#pragma once

#include "audio/spectrum.h"

// Open-mode bits, numbered as in the vendor library the show was written against.
enum : unsigned {
    SOUND_LOOP_NORMAL = 0x00000002, // repeat the stream forever
    SOUND_16BITS = 0x00000010,
    SOUND_MONO = 0x00000020,
    SOUND_SIGNED = 0x00000100,
    SOUND_LOADMEMORY = 0x00008000,  // the name argument points to the data in memory
    SOUND_MPEGACCURATE = 0x00020000 // accurate seeking and length
};

// Error codes, as indexes of brixFmodErrorText.
enum {
    SOUND_ERR_NONE = 0,
    SOUND_ERR_UNINITIALIZED = 2,
    SOUND_ERR_INIT = 3,
    SOUND_ERR_PLAY = 5,
    SOUND_ERR_OUTPUT_FORMAT = 6,
    SOUND_ERR_FILE_FORMAT = 10,
    SOUND_ERR_MEMORY = 12,
    SOUND_ERR_INVALID_PARAM = 14
};

enum { SOUND_RATE = 44100 };

struct SoundStream;

// Same signature as the end notification the show registers; the end of the stream
// calls it once with a null data pointer, from the audio thread.
typedef int (*SoundStreamCallback)(void* stream, void* data, int length, int user);

// The layer's version number, compared by the show against the oldest it accepts.
float brixSoundVersion();
// Opens the output device at `rate` (stereo). 0 on failure, with brixSoundGetError set.
int brixSoundInit(int rate);
// Closes the output device; streams must be closed first.
void brixSoundClose();
// The code of the last failure of the layer (SOUND_ERR_*).
int brixSoundGetError();
// Why the last open failed, for a stream the layer reads but cannot play ("unsupported
// sample rate 1000000 Hz in link 2"); "" otherwise.
const char* brixSoundGetErrorDetail();

// A stream over `length` bytes of Ogg Vorbis at `data`, which must outlive the stream.
// mode must carry SOUND_LOADMEMORY; SOUND_LOOP_NORMAL repeats it. Null on failure.
// Every link of a chained stream plays as stereo at the device rate whatever its own
// channel count and rate; positions count each link's frames at its own rate.
SoundStream* brixStreamOpen(const void* data, unsigned mode, int length);
void brixStreamSetEndCallback(SoundStream* stream, SoundStreamCallback callback);
// Starts the stream on the output device. 0 on failure.
int brixStreamPlay(SoundStream* stream);
// Stops the stream if playing and frees it.
void brixStreamClose(SoundStream* stream);

// Length of the stream in sample frames.
long long brixStreamLength(const SoundStream* stream);
// The stream frame being heard now; monotonic between seeks. A seek that is still on its
// way through the device reports its target.
long long brixStreamGetPosition(SoundStream* stream);
// The same position in milliseconds, truncated.
int brixStreamGetTime(SoundStream* stream);
// Stream time of a frame and back (rounded up to the frame), across links of different
// rates; both clamped to the stream.
double brixStreamMsOfFrame(const SoundStream* stream, long long frame);
long long brixStreamFrameOfMs(const SoundStream* stream, double ms);
// The stream frame where damaged data stopped the decoder, or -1. The stream then ends
// there as at its end, looping or not.
long long brixStreamDamagedAt(const SoundStream* stream);
// Moves the stream to `frame` (negative: 0; past the end: the end).
void brixStreamSetPosition(SoundStream* stream, long long frame);
// Moves the stream to a time in milliseconds, to the frame.
void brixStreamSetTime(SoundStream* stream, int ms);
// Decodes the next `frames` stereo frames as the device would, for a stream that is not
// playing (tests and fuzzing).
void brixStreamDecode(SoundStream* stream, float* stereo, int frames);
// Spectrum of the 1024 mono frames ((left + right) / 2) that end at the heard frame.
void brixStreamGetSpectrum(SoundStream* stream, float* bins);
// Spectrum of the 1024 mono frames of the stream that end at stream frame `end` (frames
// end - 1024 to end - 1), whatever is playing: decoded apart from playback, on the
// calling thread, so that it is the same however far behind or ahead the caller is.
void brixStreamSpectrumAt(SoundStream* stream, long long end, float* bins);
