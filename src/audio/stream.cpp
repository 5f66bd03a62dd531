// The sound layer. The decoder runs inside the device's fill function, so the main
// thread never waits for decoding; the two threads share only atomics and two rings
// (mono output and the stream frame of every output frame) that the main thread reads
// behind the audio thread's write position.
#include "audio/stream.h"

#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/reader.h"
#include "audio/vorbis_memory.h"
#include "platform/platform.h"

namespace {

enum {
    DEVICE_BUFFER_FRAMES = 1024,
    // Holds a few device buffers plus a spectrum window: the main thread reads frames
    // up to that far behind the write position, which the writer never reaches.
    RING_FRAMES = 1 << 15,
    RING_MASK = RING_FRAMES - 1,
    INPUT_FRAMES = 1024,
    // Rates the linear resampler takes: from telephone quality to 8x the device rate.
    MIN_STREAM_RATE = 4000,
    MAX_STREAM_RATE = 384000
};

const float soundLayerVersion = 3.75f;

SysAudioDevice* device = nullptr;
SysAudioFormat deviceFormat;
std::atomic<SoundStream*> playingStream{nullptr};
int lastError = SOUND_ERR_NONE;
char lastErrorDetail[160];

} // namespace

// One link of a chained stream: its frames count in its own rate.
struct StreamLink {
    long long firstFrame; // stream frame where the link begins
    long long frames;
    int rate;
    double firstMs; // stream time where the link begins
};

struct SoundStream {
    VorbisMemory file;
    OggVorbis_File vorbis;
    int channels; // of the first link
    int rate;     // of the first link
    int loop;
    long long length; // frames, over all links
    double lengthMs;
    std::vector<StreamLink> links;
    SoundStreamCallback endCallback;

    // Audio thread only.
    long long decodePos; // stream frame of the next decoded frame
    int ended;           // the output is past the end (never while looping)
    long long endFrame;  // output frame where the stream ended
    int endNotified;
    int seekGenSeen;
    int emptyReads;

    // Decoded input, down- or up-mixed to stereo, of one link at a time.
    float input[2 * INPUT_FRAMES];
    int inputCount, inputIndex;
    long long inputPos; // stream frame of input[0]
    int inputRate;
    int inputEnded; // the decoder has nothing more (end of data, or damage)

    // Linear resampler: the output lies `phase` of the way from `prev` to the next input.
    float prevLeft, prevRight;
    long long prevPos;
    int primed;
    double phase;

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
    std::atomic<long long> damagedAt;     // stream frame where damaged data stopped it; -1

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

void resetInput(SoundStream* s) {
    s->inputCount = s->inputIndex = 0;
    s->inputEnded = 0;
    s->primed = 0;
    s->phase = 0.0;
    s->emptyReads = 0;
}

void markDamaged(SoundStream* s) {
    long long expected = -1;
    s->damagedAt.compare_exchange_strong(expected, s->decodePos);
    s->inputEnded = 1;
}

// Makes input[inputIndex] the next decoded frame; 0 when there is none (the end of the
// data, or damage).
int pullInput(SoundStream* s) {
    while (s->inputIndex >= s->inputCount) {
        if (s->inputEnded) return 0;
        float** pcm;
        int link = 0;
        long n = ov_read_float(&s->vorbis, &pcm, INPUT_FRAMES, &link);
        if (n > 0) {
            // Each link has its own channel count and rate.
            const vorbis_info* info = ov_info(&s->vorbis, link);
            if (!info || info->channels < 1) {
                markDamaged(s);
                return 0;
            }
            brixMixToStereo(pcm, info->channels, n, s->input);
            s->inputCount = (int)n;
            s->inputIndex = 0;
            s->inputPos = s->decodePos;
            s->inputRate = (int)info->rate;
            s->decodePos += n;
            s->emptyReads = 0;
            continue;
        }
        // libvorbisfile stops at the end of each link of a chain; a seek to the frame
        // after it decodes on into the next.
        if (n == 0 && s->decodePos < s->length && s->emptyReads++ == 0) {
            if (ov_pcm_seek(&s->vorbis, s->decodePos) == 0) continue;
        }
        // A hole or a bad link, or data that stops before the length its pages promise.
        if (n < 0 || s->decodePos < s->length) {
            markDamaged(s);
            return 0;
        }
        // The end. A loop that reads nothing twice in a row has nothing to repeat.
        if (s->loop && s->emptyReads++ < 2) {
            if (ov_pcm_seek(&s->vorbis, 0) != 0) {
                markDamaged(s);
                return 0;
            }
            s->decodePos = 0;
            continue;
        }
        s->inputEnded = 1;
        return 0;
    }
    return 1;
}

void seekDecoder(SoundStream* s, long long target, long long outputFrame) {
    if (target < 0) target = 0;
    resetInput(s);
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
    s->decodePos = target;
    if (ov_pcm_seek(&s->vorbis, target) != 0) markDamaged(s);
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

    const double deviceRate = deviceFormat.rate > 0 ? deviceFormat.rate : SOUND_RATE;
    for (int i = 0; i < frames; i++) {
        long long slot = (first + i) & RING_MASK;
        if (!s->ended && !s->primed) {
            if (pullInput(s)) {
                s->prevLeft = s->input[2 * s->inputIndex];
                s->prevRight = s->input[2 * s->inputIndex + 1];
                s->prevPos = s->inputPos + s->inputIndex;
                s->inputIndex++;
                s->primed = 1;
            } else {
                s->ended = 1;
                s->endFrame = first + i;
            }
        }
        if (s->ended) {
            out[2 * i] = out[2 * i + 1] = 0.0f;
            s->monoRing[slot] = 0.0f;
            s->positionRing[slot] = s->length;
            continue;
        }
        // Past the last frame the next one is the last held, so it plays out whole.
        int haveNext = pullInput(s);
        float nextLeft = haveNext ? s->input[2 * s->inputIndex] : s->prevLeft;
        float nextRight = haveNext ? s->input[2 * s->inputIndex + 1] : s->prevRight;
        float t = (float)s->phase;
        float left = s->prevLeft + (nextLeft - s->prevLeft) * t;
        float right = s->prevRight + (nextRight - s->prevRight) * t;
        out[2 * i] = left;
        out[2 * i + 1] = right;
        s->monoRing[slot] = 0.5f * (left + right);
        s->positionRing[slot] = s->prevPos;

        // At the device's own rate the step is 1 and every input frame is output as is.
        s->phase += s->inputRate / deviceRate;
        while (s->phase >= 1.0) {
            s->phase -= 1.0;
            if (!haveNext) {
                s->ended = 1;
                s->endFrame = first + i + 1;
                break;
            }
            s->prevLeft = nextLeft;
            s->prevRight = nextRight;
            s->prevPos = s->inputPos + s->inputIndex;
            s->inputIndex++;
            if (s->phase >= 1.0) {
                haveNext = pullInput(s);
                if (haveNext) {
                    nextLeft = s->input[2 * s->inputIndex];
                    nextRight = s->input[2 * s->inputIndex + 1];
                }
            }
        }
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

const char* brixSoundGetErrorDetail() {
    return lastErrorDetail;
}

namespace {

// What the layer cannot play, said in a few words for the message; null when it can.
const char* unsupportedReason(SoundStream* s, char* text, size_t size) {
    if (!ov_seekable(&s->vorbis) || s->length < 0) return "stream: its length cannot be read";
    int links = (int)ov_streams(&s->vorbis);
    for (int i = 0; i < links; i++) {
        const vorbis_info* info = ov_info(&s->vorbis, i);
        if (!info || info->channels < 1) {
            snprintf(text, size, "channel count in link %d", i + 1);
            return text;
        }
        // The linear resampler holds up from a few kHz to several times the device rate.
        if (info->rate < MIN_STREAM_RATE || info->rate > MAX_STREAM_RATE) {
            snprintf(text, size, "sample rate %ld Hz in link %d", info->rate, i + 1);
            return text;
        }
    }
    return nullptr;
}

void fillLinks(SoundStream* s) {
    int links = (int)ov_streams(&s->vorbis);
    long long frame = 0;
    double ms = 0.0;
    for (int i = 0; i < links; i++) {
        StreamLink link;
        link.firstFrame = frame;
        link.frames = ov_pcm_total(&s->vorbis, i);
        if (link.frames < 0) link.frames = 0;
        link.rate = (int)ov_info(&s->vorbis, i)->rate;
        link.firstMs = ms;
        s->links.push_back(link);
        frame += link.frames;
        ms += link.frames * 1000.0 / link.rate;
    }
    s->lengthMs = ms;
}

const StreamLink& linkOfFrame(const SoundStream* s, long long frame) {
    size_t i = 0;
    while (i + 1 < s->links.size() && frame >= s->links[i + 1].firstFrame)
        i++;
    return s->links[i];
}

} // namespace

SoundStream* brixStreamOpen(const void* data, unsigned mode, int length) {
    lastErrorDetail[0] = 0;
    if (!device) {
        lastError = SOUND_ERR_UNINITIALIZED;
        return nullptr;
    }
    if (!data || length <= 0 || !(mode & SOUND_LOADMEMORY)) {
        lastError = SOUND_ERR_INVALID_PARAM;
        return nullptr;
    }
    SoundStream* s = new SoundStream();
    if (brixVorbisOpenMemory(&s->file, data, length, &s->vorbis) != 0) {
        delete s;
        lastError = SOUND_ERR_FILE_FORMAT;
        return nullptr;
    }
    s->length = ov_pcm_total(&s->vorbis, -1);
    char reasonText[120];
    const char* reason = unsupportedReason(s, reasonText, sizeof reasonText);
    if (reason) {
        ov_clear(&s->vorbis);
        delete s;
        snprintf(lastErrorDetail, sizeof lastErrorDetail, "unsupported %s", reason);
        lastError = SOUND_ERR_FILE_FORMAT;
        return nullptr;
    }
    const vorbis_info* info = ov_info(&s->vorbis, 0);
    s->channels = info->channels;
    s->rate = (int)info->rate;
    fillLinks(s);
    // After scanning a chain, the decoder may stand in a later link than the first.
    if (ov_pcm_seek(&s->vorbis, 0) != 0) {
        ov_clear(&s->vorbis);
        delete s;
        lastError = SOUND_ERR_FILE_FORMAT;
        return nullptr;
    }
    // The 16-bit/mono/signed bits name the vendor's default sample format; the stream is
    // decoded in its own format whatever they say.
    s->loop = (mode & SOUND_LOOP_NORMAL) != 0;
    s->lastHeard = -1;
    s->damagedAt.store(-1);
    s->inputRate = s->rate;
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
    long long position = s->positionRing[h & RING_MASK];
    return position < s->length ? position : s->length;
}

long long brixStreamFrameOfMs(const SoundStream* s, double ms) {
    if (ms <= 0.0) return 0;
    if (ms >= s->lengthMs) return s->length;
    size_t i = 0;
    while (i + 1 < s->links.size() && ms >= s->links[i + 1].firstMs)
        i++;
    const StreamLink& link = s->links[i];
    // Rounded up to the frame, so that the time read back is the time set.
    long long frame =
        link.firstFrame + (long long)ceil((ms - link.firstMs) * link.rate / 1000.0 - 1e-9);
    return frame < s->length ? frame : s->length;
}

double brixStreamMsOfFrame(const SoundStream* s, long long frame) {
    if (frame <= 0 || s->links.empty()) return 0.0;
    if (frame >= s->length) return s->lengthMs;
    const StreamLink& link = linkOfFrame(s, frame);
    return link.firstMs + (frame - link.firstFrame) * 1000.0 / link.rate;
}

int brixStreamGetTime(SoundStream* s) {
    return (int)(brixStreamMsOfFrame(s, brixStreamGetPosition(s)) + 1e-9);
}

long long brixStreamDamagedAt(const SoundStream* s) {
    return s->damagedAt.load();
}

void brixStreamSetPosition(SoundStream* s, long long frame) {
    // Past the end is the end; in a loop that is the start again.
    if (frame < 0) frame = 0;
    if (frame >= s->length) frame = s->loop ? 0 : s->length;
    s->seekTargetMain = frame;
    s->seekGenMain++;
    s->seekTarget.store(frame, std::memory_order_relaxed);
    s->seekGenRequested.store(s->seekGenMain, std::memory_order_release);
    // What the device holds of the old position is not heard.
    if (device && playingStream.load(std::memory_order_relaxed) == s) sysFlushAudio(device);
}

void brixStreamDecode(SoundStream* s, float* stereo, int frames) {
    fillFromStream(s, stereo, frames);
}

void brixStreamSetTime(SoundStream* s, int ms) {
    brixStreamSetPosition(s, ms < 0 ? 0 : brixStreamFrameOfMs(s, ms));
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
