// The Ogg stream on arbitrary bytes from memory: open, decode through the resampler,
// seek to frames derived from the input and decode again, read the clock back. The sound
// device is stubbed: it is never started, the harness pulls the frames itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "audio/stream.h"
#include "platform/platform.h"

struct SysAudioDevice {
    int unused;
};

namespace {
SysAudioDevice stubDevice;
double fakeClock = 0.0;
} // namespace

SysAudioDevice* sysOpenAudio(int rate, int bufferFrames, SysAudioFill, void*,
                             SysAudioFormat* format, int* error) {
    format->rate = rate;
    format->bufferFrames = bufferFrames;
    format->latencyFrames = 0;
    *error = SYS_AUDIO_OK;
    return &stubDevice;
}
void sysPauseAudio(SysAudioDevice*, int) {}
void sysFlushAudio(SysAudioDevice*) {}
void sysLockAudio(SysAudioDevice*) {}
void sysUnlockAudio(SysAudioDevice*) {}
void sysCloseAudio(SysAudioDevice*) {}
const char* sysAudioDriverName() {
    return "fuzz";
}
double sysMilliseconds() {
    return fakeClock += 1.0;
}
void brixComputeSpectrum(const float* mono, float* bins) {
    float sum = 0.0f;
    for (int i = 0; i < SPECTRUM_WINDOW; i++)
        sum += mono[i];
    for (int k = 0; k < SPECTRUM_BINS; k++)
        bins[k] = sum;
}

namespace {

// Output frames pulled per step, and the most pulled for one input.
enum { CHUNK = 1024, MAX_FRAMES = 64 * 1024 };

int endCalls = 0;
int onEnd(void*, void* data, int, int) {
    if (!data) endCalls++;
    return 1;
}

void render(SoundStream* s, int frames) {
    static float out[2 * CHUNK];
    for (int done = 0; done < frames; done += CHUNK) {
        brixStreamDecode(s, out, CHUNK);
        for (float v : out)
            if (v != v) abort(); // NaN out of the decoder or the resampler
    }
}

uint64_t readWord(const uint8_t* data, size_t size, size_t at) {
    uint64_t v = 0;
    for (size_t i = 0; i < 8 && at + i < size; i++)
        v |= (uint64_t)data[at + i] << (8 * i);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!brixSoundInit(SOUND_RATE)) abort();
    // The stream keeps reading from its data while it lives: a copy of exactly the input,
    // so a read past its end shows.
    uint8_t* copy = (uint8_t*)malloc(size ? size : 1);
    if (size) memcpy(copy, data, size);
    unsigned mode = size && (data[size - 1] & 1) ? 0x28002u : 0x28130u; // loop or once
    SoundStream* s = brixStreamOpen(copy, mode, (int)size);
    if (s) {
        brixStreamSetEndCallback(s, onEnd);
        long long length = brixStreamLength(s);
        if (length < 0) abort();
        render(s, MAX_FRAMES / 2);
        long long targets[] = {
            length / 2, length - 1,
            0,          length + 5,
            -3,         (long long)(readWord(data, size, size / 3) % (uint64_t)(length + 1))};
        for (long long target : targets) {
            brixStreamSetPosition(s, target);
            render(s, CHUNK * 4);
            long long position = brixStreamGetPosition(s);
            if (position < 0 || position > length) abort();
            brixStreamGetTime(s);
        }
        brixStreamSetTime(s, (int)(readWord(data, size, size / 2) % 600000));
        render(s, CHUNK * 2);
        float bins[SPECTRUM_BINS];
        brixStreamGetSpectrum(s, bins);
        // The analysis reader decodes the same data apart from playback.
        brixStreamSpectrumAt(s, length / 3, bins);
        brixStreamSpectrumAt(s, length + 100, bins);
        brixStreamClose(s);
    }
    free(copy);
    brixSoundClose();
    return 0;
}
