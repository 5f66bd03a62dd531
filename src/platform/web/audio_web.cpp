// The web backend's audio: Web Audio through the page (page/page.js), on one of two paths.
//
// Where the page is cross-origin isolated, an AudioWorklet plays from a ring in a
// SharedArrayBuffer that the main thread keeps filled well ahead: topped up whenever the
// processor says it runs low, from a timer and from every frame, so a throttled frame rate
// does not starve it. Elsewhere a ScriptProcessorNode asks for each buffer on the main
// thread. Either way the fill runs on the main thread, between frames, so it needs no lock,
// and the music clock (sysMilliseconds) follows the audio context's own time while it runs,
// so the picture follows what is heard. Where the context does not run (no click has let
// it, or --no-sound), the buffers are handed at the pace of the clock and go nowhere.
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
    int flushWanted; // a seek since the ring was last topped up
    double pumpedMs; // the clock up to which buffers were handed without the context
    std::vector<float> mix;
};

namespace {

// The ring path: a top-up comes when the ring holds no more than ringReserve frames; it
// first fills up to exactly ringReserve and then one more ringChunk, so that the last fill
// always starts ringReserve frames ahead of what is played, as the latency reported says.
// About 370 ms in hand against a busy main thread: software WebGL takes 170-300 ms over a
// frame of the tile field, and nothing fills the ring while a frame draws. A seek flushes
// the ring, so its depth never delays what a key does. (A power of two: a
// ScriptProcessorNode takes the ring's place with a buffer of this size.)
const int ringReserve = 16384;
const int ringChunk = 2048;

SysAudioDevice* openDevice = nullptr;
int silentRequested = 0;

// clang-format off
// 1 when the page's context runs or will run (a ring or a processor); the latency in
// frames beyond the fill just returned into *latency.
EM_JS(int, webAudioOpen, (int rate, int frames, int reserve, int* latency), {
    if (!Module.brixAudioOpen) return 0;
    var l = Module.brixAudioOpen(rate, frames, reserve);
    if (l < 0) return 0;
    HEAP32[latency >> 2] = l;
    return 1;
});
EM_JS(void, webAudioClose, (), { if (Module.brixAudioClose) Module.brixAudioClose(); });
EM_JS(int, webAudioRunning, (), {
    return Module.brixAudioRunning ? (Module.brixAudioRunning() ? 1 : 0) : 0;
});
// Frames in the ring not yet played; -1 where there is no ring (yet).
EM_JS(int, webRingLevel, (), { return Module.brixRingLevel ? Module.brixRingLevel() : -1; });
EM_JS(void, webRingWrite, (const float* stereo, int frames), {
    Module.brixRingWrite(HEAPF32.subarray(stereo >> 2, (stereo >> 2) + 2 * frames), frames);
});
EM_JS(void, webRingFlush, (), { if (Module.brixRingFlush) Module.brixRingFlush(); });
EM_JS(void, webRingPause, (int paused), { if (Module.brixRingPause) Module.brixRingPause(paused); });
// clang-format on

void fillSilence(SysAudioDevice* d, int frames) {
    for (int i = 0; i < 2 * frames; i++)
        d->mix[(size_t)i] = 0.0f;
}

// One fill of `frames` into the ring; 0 when the fill closed the device.
int ringFill(SysAudioDevice* d, int frames) {
    d->fill(d->user, d->mix.data(), frames);
    if (openDevice != d) return 0;
    if (d->silent) fillSilence(d, frames);
    webRingWrite(d->mix.data(), frames);
    return 1;
}

} // namespace

// The page's processor asks for `frames` frames: interleaved stereo at the returned address.
extern "C" EMSCRIPTEN_KEEPALIVE float* webAudioFill(int frames) {
    SysAudioDevice* d = openDevice;
    if (!d || frames <= 0 || (size_t)frames * 2 > d->mix.size()) return nullptr;
    if (d->paused) {
        fillSilence(d, frames);
    } else {
        d->fill(d->user, d->mix.data(), frames);
        if (openDevice != d) return nullptr; // closed by what the fill ran
        if (d->silent) fillSilence(d, frames);
    }
    d->pumpedMs = sysMilliseconds();
    return d->mix.data();
}

// Fills the ring when it runs low (or was flushed); from the processor's call, the timer and
// every frame. Nothing while paused: the processor then plays silence.
extern "C" EMSCRIPTEN_KEEPALIVE void webAudioTopUp() {
    SysAudioDevice* d = openDevice;
    if (!d || d->paused) return;
    int level = webRingLevel();
    if (level < 0) return;
    if (d->flushWanted) {
        webRingFlush();
        d->flushWanted = 0;
        level = 0;
    }
    if (level > ringReserve) return;
    // The processor plays on while this fills: up to the reserve again by what it took.
    for (int tries = 0; level < ringReserve && tries < 3; tries++) {
        if (!ringFill(d, ringReserve - level)) return;
        level = webRingLevel();
        if (level < 0) return;
    }
    ringFill(d, ringChunk);
}

void webPumpAudio(double nowMs) {
    SysAudioDevice* d = openDevice;
    if (!d) return;
    if (webAudioRunning()) {
        webAudioTopUp();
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

void webFlushAudioNow() {
    SysAudioDevice* d = openDevice;
    if (d && d->flushWanted && webAudioRunning()) webAudioTopUp();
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
    int heard = webAudioOpen(rate, frames, ringReserve, &latency);
    SysAudioDevice* d = new SysAudioDevice();
    d->fill = fill;
    d->user = user;
    d->paused = 1;
    d->rate = rate;
    d->frames = frames;
    d->silent = silentRequested || !heard;
    d->flushWanted = 0;
    d->pumpedMs = sysMilliseconds();
    // The largest fill: a top-up after a flush, or a processor that took the ring's place.
    d->mix.assign((size_t)(ringReserve + ringChunk) * 2, 0.0f);
    format->rate = rate;
    format->bufferFrames = frames;
    format->latencyFrames = heard ? latency : 0;
    *error = SYS_AUDIO_OK;
    openDevice = d;
    return d;
}

void sysPauseAudio(SysAudioDevice* device, int paused) {
    if (!device) return;
    device->paused = paused;
    webRingPause(paused);
}

void sysFlushAudio(SysAudioDevice* device) {
    // The ring is flushed by the top-up that fills the new position, never before: the old
    // sound plays on until the new is there.
    if (device) device->flushWanted = 1;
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
