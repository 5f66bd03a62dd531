// Win32 backend of the audio device: waveOut with a small ring of buffers refilled on the
// device's own thread, or, with BRIX_AUDIO=null, a silent device that consumes its buffers
// in real time (for headless runs and tests). The only file of the engine that calls the
// Windows audio API.
#include "platform/platform.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Four buffers of the asked size: one being refilled while three play.
enum { BUFFER_COUNT = 4 };

const char* driverName = "";
int silentOutput = 0; // --no-sound

} // namespace

struct SysAudioDevice {
    int nullDevice;
    int rate;
    int frames; // per buffer
    SysAudioFill fill;
    void* user;
    CRITICAL_SECTION lock;
    volatile LONG paused;
    volatile LONG stopping;
    HANDLE thread;
    HANDLE event; // waveOut signals a finished buffer
    HWAVEOUT wave;
    WAVEHDR headers[BUFFER_COUNT];
    std::vector<short> samples[BUFFER_COUNT];
    std::vector<float> mix;
};

namespace {

// One buffer's worth from the fill function, or silence while paused; says which.
bool render(SysAudioDevice* d) {
    EnterCriticalSection(&d->lock);
    const bool paused = d->paused != 0;
    if (paused)
        std::fill(d->mix.begin(), d->mix.end(), 0.0f);
    else
        d->fill(d->user, d->mix.data(), d->frames);
    LeaveCriticalSection(&d->lock);
    return paused;
}

void toPcm16(const std::vector<float>& in, std::vector<short>* out) {
    for (size_t i = 0; i < in.size(); i++) {
        float v = in[i] * 32767.0f;
        if (v > 32767.0f) v = 32767.0f;
        if (v < -32768.0f) v = -32768.0f;
        (*out)[i] = (short)v;
    }
}

DWORD WINAPI waveThread(void* arg) {
    SysAudioDevice* d = (SysAudioDevice*)arg;
    int next = 0; // buffers finish in the order they were queued
    while (!d->stopping) {
        while (!d->stopping && !(d->headers[next].dwFlags & WHDR_INQUEUE)) {
            render(d);
            toPcm16(d->mix, &d->samples[next]);
            d->headers[next].dwFlags &= ~WHDR_DONE;
            waveOutWrite(d->wave, &d->headers[next], sizeof(WAVEHDR));
            next = (next + 1) % BUFFER_COUNT;
        }
        WaitForSingleObject(d->event, 50);
    }
    return 0;
}

// The silent device: a buffer is "heard" the moment its fill returns, and the next one is
// due when that buffer's duration has passed, measured from the first buffer after a pause
// so no drift builds. Time spent paused is not owed (a thread held up around the moment
// of resuming would otherwise make it up in a burst and run the music ahead).
DWORD WINAPI nullThread(void* arg) {
    SysAudioDevice* d = (SysAudioDevice*)arg;
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    start.QuadPart = 0;
    long long played = 0;
    bool wasPaused = true;
    while (!d->stopping) {
        if (render(d)) {
            wasPaused = true;
            Sleep(5);
            continue;
        }
        if (wasPaused) {
            QueryPerformanceCounter(&start);
            played = 0;
            wasPaused = false;
        }
        played += d->frames;
        double due = (double)played / d->rate;
        for (;;) {
            QueryPerformanceCounter(&now);
            double elapsed = (double)(now.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
            if (elapsed >= due || d->stopping) break;
            int ms = (int)((due - elapsed) * 1000.0);
            Sleep(ms > 1 ? (DWORD)(ms - 1) : 0);
        }
    }
    return 0;
}

int openWaveOut(SysAudioDevice* d) {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = (DWORD)d->rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    if (waveOutGetNumDevs() == 0) return SYS_AUDIO_NO_DEVICE;
    d->event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    MMRESULT r =
        waveOutOpen(&d->wave, WAVE_MAPPER, &format, (DWORD_PTR)d->event, 0, CALLBACK_EVENT);
    if (r != MMSYSERR_NOERROR) {
        CloseHandle(d->event);
        d->event = nullptr;
        return r == WAVERR_BADFORMAT ? SYS_AUDIO_BAD_FORMAT : SYS_AUDIO_NO_DEVICE;
    }
    for (int i = 0; i < BUFFER_COUNT; i++) {
        d->samples[i].assign((size_t)d->frames * 2, 0);
        WAVEHDR& h = d->headers[i];
        memset(&h, 0, sizeof h);
        h.lpData = (LPSTR)d->samples[i].data();
        h.dwBufferLength = (DWORD)(d->samples[i].size() * sizeof(short));
        waveOutPrepareHeader(d->wave, &h, sizeof h);
    }
    return SYS_AUDIO_OK;
}

} // namespace

SysAudioDevice* sysOpenAudio(int rate, int bufferFrames, SysAudioFill fill, void* user,
                             SysAudioFormat* format, int* error) {
    const char* choice = getenv("BRIX_AUDIO");
    SysAudioDevice* d = new SysAudioDevice();
    d->nullDevice = silentOutput || (choice && !strcmp(choice, "null"));
    d->rate = rate;
    d->frames = bufferFrames;
    d->fill = fill;
    d->user = user;
    d->paused = 1;
    d->mix.assign((size_t)bufferFrames * 2, 0.0f);
    InitializeCriticalSection(&d->lock);
    if (!d->nullDevice) {
        int result = openWaveOut(d);
        if (result != SYS_AUDIO_OK) {
            DeleteCriticalSection(&d->lock);
            delete d;
            *error = result;
            return nullptr;
        }
    }
    d->thread = CreateThread(nullptr, 0, d->nullDevice ? nullThread : waveThread, d, 0, nullptr);
    if (!d->thread) {
        if (d->wave) waveOutClose(d->wave);
        DeleteCriticalSection(&d->lock);
        delete d;
        *error = SYS_AUDIO_NO_DRIVER;
        return nullptr;
    }
    if (!d->nullDevice) SetThreadPriority(d->thread, THREAD_PRIORITY_TIME_CRITICAL);
    driverName = d->nullDevice ? "null" : "waveout";
    format->rate = rate;
    format->bufferFrames = bufferFrames;
    // A fill of waveOut's ring is heard after the other buffers, all queued before it.
    format->latencyFrames = d->nullDevice ? 0 : (BUFFER_COUNT - 1) * bufferFrames;
    *error = SYS_AUDIO_OK;
    return d;
}

void sysPauseAudio(SysAudioDevice* device, int paused) {
    EnterCriticalSection(&device->lock);
    device->paused = paused ? 1 : 0;
    LeaveCriticalSection(&device->lock);
}

// The device holds a buffer or two ahead, which play out.
void sysFlushAudio(SysAudioDevice*) {}

void sysLockAudio(SysAudioDevice* device) {
    EnterCriticalSection(&device->lock);
}

void sysUnlockAudio(SysAudioDevice* device) {
    LeaveCriticalSection(&device->lock);
}

void sysCloseAudio(SysAudioDevice* device) {
    if (!device) return;
    InterlockedExchange(&device->stopping, 1);
    if (device->event) SetEvent(device->event);
    WaitForSingleObject(device->thread, INFINITE);
    CloseHandle(device->thread);
    if (device->wave) {
        waveOutReset(device->wave);
        for (WAVEHDR& h : device->headers)
            waveOutUnprepareHeader(device->wave, &h, sizeof h);
        waveOutClose(device->wave);
    }
    if (device->event) CloseHandle(device->event);
    DeleteCriticalSection(&device->lock);
    delete device;
    driverName = "";
}

void sysSetSilentAudio(int silent) {
    silentOutput = silent ? 1 : 0;
}

const char* sysAudioDriverName() {
    return driverName;
}
