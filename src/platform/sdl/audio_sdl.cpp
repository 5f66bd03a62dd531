// SDL2 backend of the audio device. The only file of the engine that calls SDL for sound.
// The silent device (--no-sound) is a thread of its own, not SDL's dummy driver, whose
// whole-millisecond waits run a 1024-frame buffer about 1 % fast.
#include "platform/platform.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <vector>

struct SysAudioDevice {
    SDL_AudioDeviceID id; // 0 for the silent device
    SysAudioFill fill;
    void* user;
    // The silent device.
    SDL_Thread* thread;
    SDL_mutex* lock;
    std::atomic<int> paused;
    std::atomic<int> stopping;
    int rate;
    int frames;
    std::vector<float> mix;
};

namespace {

int silentOutput = 0;
const char* silentName = nullptr; // "silent" while the silent device is open

void SDLCALL audioCallback(void* userdata, Uint8* stream, int len) {
    SysAudioDevice* device = (SysAudioDevice*)userdata;
    device->fill(device->user, (float*)stream, len / (int)(2 * sizeof(float)));
}

// Drivers that hand a filled buffer straight to their sink and then wait for its
// duration: the first frame of a fill is heard as soon as the fill returns.
bool playsOnFill(const char* driver) {
    return driver && (!strcmp(driver, "dummy") || !strcmp(driver, "disk"));
}

// A buffer is "heard" as its fill returns; the next is due when that buffer's duration
// has passed, counted from the first buffer after a pause so that no drift builds up. Time
// spent paused is not owed: were it, a thread held up by the scheduler around the moment
// of resuming would make it up in a burst of fills and run the music ahead of real time.
int SDLCALL silentThread(void* arg) {
    SysAudioDevice* d = (SysAudioDevice*)arg;
    const double frequency = (double)SDL_GetPerformanceFrequency();
    Uint64 start = 0;
    long long played = 0;
    int wasPaused = 1;
    while (!d->stopping) {
        SDL_LockMutex(d->lock);
        const int paused = d->paused;
        if (!paused) {
            if (wasPaused) {
                start = SDL_GetPerformanceCounter();
                played = 0;
            }
            d->fill(d->user, d->mix.data(), d->frames);
        }
        SDL_UnlockMutex(d->lock);
        wasPaused = paused;
        if (paused) {
            SDL_Delay(5);
            continue;
        }
        played += d->frames;
        double due = (double)played / d->rate;
        for (;;) {
            double elapsed = (double)(SDL_GetPerformanceCounter() - start) / frequency;
            if (elapsed >= due || d->stopping) break;
            int ms = (int)((due - elapsed) * 1000.0);
            SDL_Delay(ms > 1 ? (Uint32)(ms - 1) : 0);
        }
    }
    return 0;
}

SysAudioDevice* openSilent(int rate, int bufferFrames, SysAudioFill fill, void* user,
                           SysAudioFormat* format, int* error) {
    SysAudioDevice* d = new SysAudioDevice();
    d->fill = fill;
    d->user = user;
    d->paused = 1;
    d->stopping = 0;
    d->rate = rate;
    d->frames = bufferFrames;
    d->mix.assign((size_t)bufferFrames * 2, 0.0f);
    d->lock = SDL_CreateMutex();
    d->thread = d->lock ? SDL_CreateThread(silentThread, "silent audio", d) : nullptr;
    if (!d->thread) {
        if (d->lock) SDL_DestroyMutex(d->lock);
        delete d;
        *error = SYS_AUDIO_NO_DRIVER;
        return nullptr;
    }
    format->rate = rate;
    format->bufferFrames = bufferFrames;
    format->latencyFrames = 0;
    silentName = "silent";
    *error = SYS_AUDIO_OK;
    return d;
}

} // namespace

void sysSetSilentAudio(int silent) {
    silentOutput = silent ? 1 : 0;
}

SysAudioDevice* sysOpenAudio(int rate, int bufferFrames, SysAudioFill fill, void* user,
                             SysAudioFormat* format, int* error) {
    if (silentOutput) return openSilent(rate, bufferFrames, fill, user, format, error);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = SYS_AUDIO_NO_DRIVER;
        return nullptr;
    }
    SysAudioDevice* device = new SysAudioDevice();
    device->fill = fill;
    device->user = user;
    SDL_AudioSpec want, have;
    SDL_zero(want);
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = (Uint16)bufferFrames;
    want.callback = audioCallback;
    want.userdata = device;
    // Rate, format and channels are converted by SDL when the hardware differs, so the
    // fill function always sees stereo float at the asked rate.
    device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device->id == 0) {
        delete device;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        *error = SYS_AUDIO_NO_DEVICE;
        return nullptr;
    }
    if (have.channels != 2 || have.format != AUDIO_F32SYS || have.freq != rate) {
        SDL_CloseAudioDevice(device->id);
        delete device;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        *error = SYS_AUDIO_BAD_FORMAT;
        return nullptr;
    }
    format->rate = have.freq;
    format->bufferFrames = have.samples;
    format->latencyFrames = playsOnFill(SDL_GetCurrentAudioDriver()) ? 0 : have.samples;
    *error = SYS_AUDIO_OK;
    return device;
}

void sysPauseAudio(SysAudioDevice* device, int paused) {
    if (device->id == 0) {
        SDL_LockMutex(device->lock);
        device->paused = paused ? 1 : 0;
        SDL_UnlockMutex(device->lock);
        return;
    }
    SDL_PauseAudioDevice(device->id, paused ? 1 : 0);
}

// SDL asks for each buffer as the one before it plays: little is held ahead.
void sysFlushAudio(SysAudioDevice*) {}

void sysLockAudio(SysAudioDevice* device) {
    if (device->id == 0)
        SDL_LockMutex(device->lock);
    else
        SDL_LockAudioDevice(device->id);
}
void sysUnlockAudio(SysAudioDevice* device) {
    if (device->id == 0)
        SDL_UnlockMutex(device->lock);
    else
        SDL_UnlockAudioDevice(device->id);
}

void sysCloseAudio(SysAudioDevice* device) {
    if (!device) return;
    if (device->id == 0) {
        device->stopping = 1;
        SDL_WaitThread(device->thread, nullptr);
        SDL_DestroyMutex(device->lock);
        delete device;
        silentName = nullptr;
        return;
    }
    SDL_CloseAudioDevice(device->id);
    delete device;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const char* sysAudioDriverName() {
    if (silentName) return silentName;
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}
