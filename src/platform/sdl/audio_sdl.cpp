// SDL2 backend of the audio device. The only file of the engine that calls SDL for sound.
#include "platform/platform.h"

#include <SDL.h>

#include <cstring>

struct SysAudioDevice {
    SDL_AudioDeviceID id;
    SysAudioFill fill;
    void* user;
};

namespace {

void SDLCALL audioCallback(void* userdata, Uint8* stream, int len) {
    SysAudioDevice* device = (SysAudioDevice*)userdata;
    device->fill(device->user, (float*)stream, len / (int)(2 * sizeof(float)));
}

// Drivers that hand a filled buffer straight to their sink and then wait for its
// duration: the first frame of a fill is heard as soon as the fill returns.
bool playsOnFill(const char* driver) {
    return driver && (!strcmp(driver, "dummy") || !strcmp(driver, "disk"));
}

} // namespace

SysAudioDevice* sysOpenAudio(int rate, int bufferFrames, SysAudioFill fill, void* user,
                             SysAudioFormat* format, int* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = SYS_AUDIO_NO_DRIVER;
        return nullptr;
    }
    SysAudioDevice* device = new SysAudioDevice{0, fill, user};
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
    SDL_PauseAudioDevice(device->id, paused ? 1 : 0);
}

void sysLockAudio(SysAudioDevice* device) {
    SDL_LockAudioDevice(device->id);
}
void sysUnlockAudio(SysAudioDevice* device) {
    SDL_UnlockAudioDevice(device->id);
}

void sysCloseAudio(SysAudioDevice* device) {
    if (!device) return;
    SDL_CloseAudioDevice(device->id);
    delete device;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const char* sysAudioDriverName() {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}
