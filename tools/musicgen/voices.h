// The instruments. Each voice renders one note into a stereo bus at a sample offset; all
// timbre parameters live here so the score only says what plays when, and how hard.
#pragma once

#include "dsp.h"

#include <cstdint>
#include <vector>

namespace music {

struct Stereo {
    std::vector<float> l, r;
};
Stereo makeStereo(int64_t frames);

// Drums. `vel` is 0..1; `seed` picks the noise so that repeated hits differ slightly.
void voiceKick(Stereo& bus, int64_t start, float vel);
void voiceClap(Stereo& bus, int64_t start, float vel, uint32_t seed);
void voiceSnare(Stereo& bus, int64_t start, float vel, float tone, uint32_t seed);
void voiceHat(Stereo& bus, int64_t start, float vel, bool open, float pan, uint32_t seed);
void voiceCrash(Stereo& bus, int64_t start, float vel, uint32_t seed);
// The breathing treble: a shaker with a soft attack and a tail longer than a sixteenth,
// so a run of them blends into a steady wash instead of clicking; and a bed of air above
// 8 kHz held for `seconds`, swelling in and out. Neither reaches below the top band.
void voiceShaker(Stereo& bus, int64_t start, float vel, float pan, uint32_t seed);
void voiceAir(Stereo& bus, int64_t start, double seconds, float vel, uint32_t seed);

// Pitched voices: midi note, duration held in seconds.
void voiceBass(Stereo& bus, int64_t start, int note, double hold, float vel, float bright);
void voicePad(Stereo& bus, int64_t start, int note, double hold, float vel, float bright);
void voiceLead(Stereo& bus, int64_t start, int note, double hold, float vel, float bright);
void voiceArp(Stereo& bus, int64_t start, int note, double hold, float vel, float bright);

// A held chord tone of sines (the note, a soft octave above), slow in and out: it sits
// in the low mids, where the show turns the heads' light, without a transient.
void voiceOrgan(Stereo& bus, int64_t start, int note, double hold, float vel);

// Effects sweeps: band-passed noise whose centre glides from `fromHz` to `toHz`.
void voiceSweep(Stereo& bus, int64_t start, double seconds, double fromHz, double toHz, float vel,
                uint32_t seed);

} // namespace music
