// The headless backend's audio: a null device that plays nothing, at the pace of the
// backend's clock. The loop hands it, between frames, the buffers that the time since the
// last frame played, so the music's clock moves with the frames and a run never depends
// on how fast the machine is.
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"

struct SysAudioDevice {
    SysAudioFill fill;
    void* user;
    int paused;
    int rate;
    int frames;
    double openedMs;  // the clock when it opened
    long long handed; // frames handed to fill (or played as silence) since then
    std::vector<float> mix;
};

namespace {
SysAudioDevice* openDevice = nullptr;
}

void headlessPumpAudio(double nowMs) {
    SysAudioDevice* d = openDevice;
    if (!d) return;
    long long due = (long long)((nowMs - d->openedMs) * d->rate / 1000.0);
    while (d->handed + d->frames <= due) {
        // A buffer is heard as its fill returns.
        if (!d->paused) d->fill(d->user, d->mix.data(), d->frames);
        d->handed += d->frames;
        if (openDevice != d) return; // closed by what the fill ran
    }
}

SysAudioDevice* sysOpenAudio(int rate, int bufferFrames, SysAudioFill fill, void* user,
                             SysAudioFormat* format, int* error) {
    if (openDevice) {
        *error = SYS_AUDIO_NO_DEVICE;
        return nullptr;
    }
    SysAudioDevice* d = new SysAudioDevice();
    d->fill = fill;
    d->user = user;
    d->paused = 1;
    d->rate = rate;
    d->frames = bufferFrames;
    d->openedMs = sysMilliseconds();
    d->handed = 0;
    d->mix.assign((size_t)bufferFrames * 2, 0.0f);
    format->rate = rate;
    format->bufferFrames = bufferFrames;
    format->latencyFrames = 0;
    *error = SYS_AUDIO_OK;
    openDevice = d;
    return d;
}

void sysPauseAudio(SysAudioDevice* device, int paused) {
    if (device) device->paused = paused;
}

// Nothing is held beyond the buffer being filled.
void sysFlushAudio(SysAudioDevice*) {}

// Fills run on the main thread, between frames: there is nothing to hold off.
void sysLockAudio(SysAudioDevice*) {}
void sysUnlockAudio(SysAudioDevice*) {}

void sysCloseAudio(SysAudioDevice* device) {
    if (!device) return;
    if (openDevice == device) openDevice = nullptr;
    delete device;
}

const char* sysAudioDriverName() {
    return openDevice ? "null" : "";
}

// Every device here is silent already.
void sysSetSilentAudio(int) {}
