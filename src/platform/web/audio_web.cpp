// The web backend's audio: Web Audio through the page (page/page.js). A ScriptProcessorNode
// asks for each buffer on the page's main thread, between frames, so fill needs no lock; the
// music clock (sysMilliseconds) follows the audio context's own time while it runs, so the
// picture follows what is heard. Where the context does not run (no click has let it, or
// --no-sound), the buffers are handed at the pace of the clock and go nowhere.
#include <emscripten.h>

#include <vector>

#include "platform/platform.h"
#include "platform/web/web.h"

struct SysAudioDevice {
    SysAudioFill fill;
    void* user;
    int paused;
    int rate;
    int frames;
    int silent;
    double pumpedMs; // the clock up to which buffers were handed without the context
    std::vector<float> mix;
};

namespace {

SysAudioDevice* openDevice = nullptr;
int silentRequested = 0;

// clang-format off
// 1 when the page's context runs and feeds from webAudioFill; the latency in frames
// beyond the buffer just filled into *latency.
EM_JS(int, webAudioOpen, (int rate, int frames, int* latency), {
    if (!Module.brixAudioOpen) return 0;
    var l = Module.brixAudioOpen(rate, frames);
    if (l < 0) return 0;
    HEAP32[latency >> 2] = l;
    return 1;
});
EM_JS(void, webAudioClose, (), { if (Module.brixAudioClose) Module.brixAudioClose(); });
EM_JS(int, webAudioRunning, (), {
    return Module.brixAudioRunning ? (Module.brixAudioRunning() ? 1 : 0) : 0;
});
// clang-format on

void fillSilence(SysAudioDevice* d) {
    for (float& v : d->mix)
        v = 0.0f;
}

} // namespace

// The page's processor asks for one buffer: interleaved stereo at the returned address.
extern "C" EMSCRIPTEN_KEEPALIVE float* webAudioFill() {
    SysAudioDevice* d = openDevice;
    if (!d) return nullptr;
    if (d->paused) {
        fillSilence(d);
    } else {
        d->fill(d->user, d->mix.data(), d->frames);
        if (openDevice != d) return nullptr; // closed by what the fill ran
        if (d->silent) fillSilence(d);
    }
    d->pumpedMs = sysMilliseconds();
    return d->mix.data();
}

void webPumpAudio(double nowMs) {
    SysAudioDevice* d = openDevice;
    if (!d) return;
    if (webAudioRunning()) {
        d->pumpedMs = nowMs;
        return;
    }
    double bufferMs = 1000.0 * d->frames / d->rate;
    // After a long stall (a hidden tab) the music goes on from now, not all at once.
    if (nowMs - d->pumpedMs > 1000.0) d->pumpedMs = nowMs - bufferMs;
    while (nowMs - d->pumpedMs >= bufferMs) {
        if (!d->paused) d->fill(d->user, d->mix.data(), d->frames);
        if (openDevice != d) return;
        d->pumpedMs += bufferMs;
    }
}

SysAudioDevice* sysOpenAudio(int rate, int, SysAudioFill fill, void* user, SysAudioFormat* format,
                             int* error) {
    if (openDevice) {
        *error = SYS_AUDIO_NO_DEVICE;
        return nullptr;
    }
    // The processor's buffer: a power of two, about 46 ms at 44.1 kHz.
    const int frames = 2048;
    int latency = 0;
    int heard = webAudioOpen(rate, frames, &latency);
    SysAudioDevice* d = new SysAudioDevice();
    d->fill = fill;
    d->user = user;
    d->paused = 1;
    d->rate = rate;
    d->frames = frames;
    d->silent = silentRequested || !heard;
    d->pumpedMs = sysMilliseconds();
    d->mix.assign((size_t)frames * 2, 0.0f);
    format->rate = rate;
    format->bufferFrames = frames;
    format->latencyFrames = heard ? latency : 0;
    *error = SYS_AUDIO_OK;
    openDevice = d;
    return d;
}

void sysPauseAudio(SysAudioDevice* device, int paused) {
    if (device) device->paused = paused;
}

// Fills run on the main thread, between frames: there is nothing to hold off.
void sysLockAudio(SysAudioDevice*) {}
void sysUnlockAudio(SysAudioDevice*) {}

void sysCloseAudio(SysAudioDevice* device) {
    if (!device) return;
    if (openDevice == device) {
        openDevice = nullptr;
        webAudioClose();
    }
    delete device;
}

const char* sysAudioDriverName() {
    if (!openDevice) return "";
    return openDevice->silent ? "silent" : "webaudio";
}

void sysSetSilentAudio(int silent) {
    silentRequested = silent;
}
