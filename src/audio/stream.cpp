// The sound layer. The decoder runs inside the device's fill function, so the main
// thread never waits for decoding; the two threads share only atomics and two rings
// (mono output and the stream frame of every output frame) that the main thread reads
// behind the audio thread's write position.
#include "audio/stream.h"

#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstring>

#include "audio/reader.h"
#include "platform/platform.h"

namespace {

enum {
    DEVICE_BUFFER_FRAMES = 1024,
    // Holds a few device buffers plus a spectrum window: the main thread reads frames
    // up to that far behind the write position, which the writer never reaches.
    RING_FRAMES = 1 << 15,
    RING_MASK = RING_FRAMES - 1
};

const float soundLayerVersion = 3.75f;

SysAudioDevice* device = nullptr;
SysAudioFormat deviceFormat;
std::atomic<SoundStream*> playingStream{nullptr};
int lastError = SOUND_ERR_NONE;

struct MemoryFile {
    const unsigned char* data;
    long long length;
    long long pos;
};

size_t memoryRead(void* ptr, size_t size, size_t count, void* source) {
    MemoryFile* f = (MemoryFile*)source;
    if (size == 0) return 0;
    long long left = f->length - f->pos;
    size_t n = count;
    if ((long long)(n * size) > left) n = (size_t)(left / (long long)size);
    memcpy(ptr, f->data + f->pos, n * size);
    f->pos += (long long)(n * size);
    return n;
}

int memorySeek(void* source, ogg_int64_t offset, int whence) {
    MemoryFile* f = (MemoryFile*)source;
    long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : f->length;
    long long pos = base + offset;
    if (pos < 0 || pos > f->length) return -1;
    f->pos = pos;
    return 0;
}

long memoryTell(void* source) {
    return (long)((MemoryFile*)source)->pos;
}

} // namespace

struct SoundStream {
    MemoryFile file;
    OggVorbis_File vorbis;
    int channels;
    int rate;
    int loop;
    long long length; // frames
    SoundStreamCallback endCallback;

    // Audio thread only.
    long long decodePos; // stream frame of the next decoded frame
    int ended;           // the decoder is past the end (never while looping)
    long long endFrame;  // output frame where the stream ended
    int endNotified;
    int seekGenSeen;

    // Output frame i lives in slot i & RING_MASK.
    float monoRing[RING_FRAMES];
    long long positionRing[RING_FRAMES];

    // The device clock, published by the audio thread after every fill (a sequence
    // lock: odd while it is being written).
    std::atomic<unsigned> clockSeq;
    std::atomic<long long> handedFrames; // output frames given to the device so far
    std::atomic<int> lastFillFrames;
    std::atomic<double> lastFillMs; // when the last fill returned
    std::atomic<int> seekGenApplied;
    std::atomic<long long> seekAppliedAt; // output frame where that seek's audio begins

    // Seek requests from the main thread.
    std::atomic<int> seekGenRequested;
    std::atomic<long long> seekTarget;

    // Main thread only.
    int seekGenMain;
    long long seekTargetMain;
    long long lastHeard;   // keeps the clock monotonic against timing jitter
    MusicReader* analysis; // decodes for brixStreamSpectrumAt; made on first use
};

namespace {

void seekDecoder(SoundStream* s, long long target, long long outputFrame) {
    if (target < 0) target = 0;
    s->ended = 0;
    s->endNotified = 0;
    if (target >= s->length) {
        if (!s->loop) {
            s->ended = 1;
            s->endFrame = outputFrame;
            s->decodePos = s->length;
            return;
        }
        target = 0;
    }
    ov_pcm_seek(&s->vorbis, target);
    s->decodePos = target;
}

void fillFromStream(SoundStream* s, float* out, int frames) {
    long long first = s->handedFrames.load(std::memory_order_relaxed);
    int gen = s->seekGenRequested.load(std::memory_order_acquire);
    long long appliedAt = s->seekAppliedAt.load(std::memory_order_relaxed);
    if (gen != s->seekGenSeen) {
        seekDecoder(s, s->seekTarget.load(std::memory_order_relaxed), first);
        s->seekGenSeen = gen;
        appliedAt = first;
    }

    int i = 0;
    int emptyReads = 0;
    while (i < frames) {
        if (s->ended) {
            for (; i < frames; i++) {
                long long slot = (first + i) & RING_MASK;
                out[2 * i] = out[2 * i + 1] = 0.0f;
                s->monoRing[slot] = 0.0f;
                s->positionRing[slot] = s->length;
            }
            break;
        }
        float** pcm;
        int section;
        long n = ov_read_float(&s->vorbis, &pcm, frames - i, &section);
        if (n == OV_HOLE) continue;
        if (n <= 0) {
            // The end of the data (or a decode error, which ends it the same way). A loop
            // that reads nothing twice in a row has nothing to repeat.
            if (s->loop && emptyReads++ == 0) {
                ov_pcm_seek(&s->vorbis, 0);
                s->decodePos = 0;
            } else {
                s->ended = 1;
                s->endFrame = first + i;
            }
            continue;
        }
        emptyReads = 0;
        const float* left = pcm[0];
        const float* right = s->channels > 1 ? pcm[1] : pcm[0];
        for (long j = 0; j < n; j++, i++) {
            long long slot = (first + i) & RING_MASK;
            out[2 * i] = left[j];
            out[2 * i + 1] = right[j];
            s->monoRing[slot] = 0.5f * (left[j] + right[j]);
            s->positionRing[slot] = s->decodePos + j;
        }
        s->decodePos += n;
    }

    unsigned seq = s->clockSeq.load(std::memory_order_relaxed);
    s->clockSeq.store(seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    s->handedFrames.store(first + frames, std::memory_order_relaxed);
    s->lastFillFrames.store(frames, std::memory_order_relaxed);
    s->lastFillMs.store(sysMilliseconds(), std::memory_order_relaxed);
    s->seekGenApplied.store(gen, std::memory_order_relaxed);
    s->seekAppliedAt.store(appliedAt, std::memory_order_relaxed);
    s->clockSeq.store(seq + 2, std::memory_order_release);

    // Notify once the last frame of the stream has been heard: this buffer starts
    // playing after everything before it.
    if (s->ended && !s->endNotified && first - deviceFormat.latencyFrames >= s->endFrame) {
        s->endNotified = 1;
        if (s->endCallback) s->endCallback(s, nullptr, 0, 0);
    }
}

void deviceFill(void*, float* out, int frames) {
    SoundStream* s = playingStream.load(std::memory_order_acquire);
    if (s) {
        fillFromStream(s, out, frames);
    } else {
        memset(out, 0, sizeof(float) * 2 * (size_t)frames);
    }
}

struct ClockSnapshot {
    long long handed;
    int fillFrames;
    double fillMs;
    int seekGen;
    long long seekAppliedAt;
};

ClockSnapshot readClock(const SoundStream* s) {
    ClockSnapshot c;
    for (;;) {
        unsigned before = s->clockSeq.load(std::memory_order_acquire);
        c.handed = s->handedFrames.load(std::memory_order_relaxed);
        c.fillFrames = s->lastFillFrames.load(std::memory_order_relaxed);
        c.fillMs = s->lastFillMs.load(std::memory_order_relaxed);
        c.seekGen = s->seekGenApplied.load(std::memory_order_relaxed);
        c.seekAppliedAt = s->seekAppliedAt.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1) == 0 && s->clockSeq.load(std::memory_order_relaxed) == before) break;
    }
    return c;
}

// The output frame being heard now: the first frame of the last fill starts playing
// after the device latency, and the device then plays at its rate.
long long heardFrame(SoundStream* s, const ClockSnapshot& c) {
    if (c.handed == 0) return -1;
    long long start = c.handed - c.fillFrames - deviceFormat.latencyFrames;
    double elapsed = (sysMilliseconds() - c.fillMs) * deviceFormat.rate / 1000.0;
    long long h = start + (elapsed > 0.0 ? (long long)elapsed : 0);
    long long newest = c.handed - 1 - deviceFormat.latencyFrames;
    if (h > newest) h = newest;
    if (h < s->lastHeard) h = s->lastHeard;
    s->lastHeard = h;
    return h;
}

} // namespace

float brixSoundVersion() {
    return soundLayerVersion;
}

int brixSoundInit(int rate) {
    if (device) return 1;
    int error;
    device = sysOpenAudio(rate, DEVICE_BUFFER_FRAMES, deviceFill, nullptr, &deviceFormat, &error);
    if (!device) {
        lastError = error == SYS_AUDIO_BAD_FORMAT ? SOUND_ERR_OUTPUT_FORMAT : SOUND_ERR_INIT;
        return 0;
    }
    lastError = SOUND_ERR_NONE;
    return 1;
}

void brixSoundClose() {
    if (!device) return;
    playingStream.store(nullptr);
    sysCloseAudio(device);
    device = nullptr;
}

int brixSoundGetError() {
    return lastError;
}

SoundStream* brixStreamOpen(const void* data, unsigned mode, int length) {
    if (!device) {
        lastError = SOUND_ERR_UNINITIALIZED;
        return nullptr;
    }
    if (!data || length <= 0 || !(mode & SOUND_LOADMEMORY)) {
        lastError = SOUND_ERR_INVALID_PARAM;
        return nullptr;
    }
    SoundStream* s = new SoundStream();
    s->file = MemoryFile{(const unsigned char*)data, length, 0};
    ov_callbacks io = {memoryRead, memorySeek, nullptr, memoryTell};
    if (ov_open_callbacks(&s->file, &s->vorbis, nullptr, 0, io) != 0) {
        delete s;
        lastError = SOUND_ERR_FILE_FORMAT;
        return nullptr;
    }
    const vorbis_info* info = ov_info(&s->vorbis, -1);
    s->channels = info->channels;
    s->rate = (int)info->rate;
    s->length = ov_pcm_total(&s->vorbis, -1);
    // There is no resampler: a stream plays only at the device's own rate.
    if (s->channels < 1 || s->rate != deviceFormat.rate || s->length < 0) {
        ov_clear(&s->vorbis);
        delete s;
        lastError = SOUND_ERR_FILE_FORMAT;
        return nullptr;
    }
    // The 16-bit/mono/signed bits name the vendor's default sample format; the stream is
    // decoded in its own format whatever they say.
    s->loop = (mode & SOUND_LOOP_NORMAL) != 0;
    s->lastHeard = -1;
    lastError = SOUND_ERR_NONE;
    return s;
}

void brixStreamSetEndCallback(SoundStream* stream, SoundStreamCallback callback) {
    sysLockAudio(device);
    stream->endCallback = callback;
    sysUnlockAudio(device);
}

int brixStreamPlay(SoundStream* stream) {
    if (!device || !stream) {
        lastError = device ? SOUND_ERR_INVALID_PARAM : SOUND_ERR_UNINITIALIZED;
        return 0;
    }
    sysLockAudio(device);
    playingStream.store(stream, std::memory_order_release);
    sysUnlockAudio(device);
    sysPauseAudio(device, 0);
    return 1;
}

void brixStreamClose(SoundStream* stream) {
    if (!stream) return;
    if (device && playingStream.load() == stream) {
        // The lock waits for a fill in progress, after which none can see the stream.
        sysLockAudio(device);
        playingStream.store(nullptr);
        sysUnlockAudio(device);
    }
    brixReaderClose(stream->analysis);
    ov_clear(&stream->vorbis);
    delete stream;
}

long long brixStreamLength(const SoundStream* stream) {
    return stream->length;
}

long long brixStreamGetPosition(SoundStream* s) {
    ClockSnapshot c = readClock(s);
    long long h = heardFrame(s, c);
    // Until the device plays the frames of the latest seek, its target is the position.
    if (c.seekGen != s->seekGenMain || h < c.seekAppliedAt || h < 0) return s->seekTargetMain;
    return s->positionRing[h & RING_MASK];
}

int brixStreamGetTime(SoundStream* s) {
    return (int)(brixStreamGetPosition(s) * 1000 / s->rate);
}

void brixStreamSetPosition(SoundStream* s, long long frame) {
    // Past the end is the end; in a loop that is the start again.
    if (frame < 0) frame = 0;
    if (frame >= s->length) frame = s->loop ? 0 : s->length;
    s->seekTargetMain = frame;
    s->seekGenMain++;
    s->seekTarget.store(frame, std::memory_order_relaxed);
    s->seekGenRequested.store(s->seekGenMain, std::memory_order_release);
}

void brixStreamSetTime(SoundStream* s, int ms) {
    // Rounded up to the frame, so that the time read back is the time set.
    long long frame = ms < 0 ? 0 : ((long long)ms * s->rate + 999) / 1000;
    brixStreamSetPosition(s, frame);
}

void brixStreamDecode(SoundStream* stream, float* stereo, int frames) {
    fillFromStream(stream, stereo, frames);
}

void brixStreamGetSpectrum(SoundStream* s, float* bins) {
    ClockSnapshot c = readClock(s);
    long long h = heardFrame(s, c);
    float mono[SPECTRUM_WINDOW];
    for (int i = 0; i < SPECTRUM_WINDOW; i++) {
        long long frame = h - (SPECTRUM_WINDOW - 1) + i;
        mono[i] = frame >= 0 ? s->monoRing[frame & RING_MASK] : 0.0f;
    }
    brixComputeSpectrum(mono, bins);
}

void brixStreamSpectrumAt(SoundStream* s, long long end, float* bins) {
    if (!s->analysis) s->analysis = brixReaderOpen(s->file.data, (int)s->file.length);
    if (s->analysis)
        brixReaderSpectrumAt(s->analysis, end, bins);
    else
        memset(bins, 0, sizeof(float) * SPECTRUM_BINS);
}
