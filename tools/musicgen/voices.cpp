/*
 * Renders each kind of note in the score by adding it into a stereo bus. Every voice builds its
 * own oscillators, filters and seeded noise, then runs a per-sample loop from the note's start
 * frame until its length is reached or put reports the end of the bus. Voices only add, so any
 * number may overlap on one bus in any order. Pitched voices run for the hold plus their
 * envelope's tail; drums have fixed lengths. makeStereo must size the bus first, since put never
 * grows it.
 */
#include "voices.h"

#include <algorithm>

namespace music {

namespace {

// Truncates toward zero.
int64_t secondsToFrames(double s) {
    return (int64_t)(s * sampleRate);
}

// Adds one frame if it lies inside the bus; voices near the end simply run off it.
inline bool put(Stereo& bus, int64_t i, float l, float r) {
    // Frames before the bus still return true so a note starting early plays its later part; past
    // the end returns false, and every voice stops there since later frames would also miss.
    if (i < 0) return true;
    if (i >= (int64_t)bus.l.size()) return false;
    bus.l[i] += l;
    bus.r[i] += r;
    return true;
}

// pan -1 gives a = 0, so gl = √2 and gr = 0; pan 0 gives a = π/4 and both gains 1, keeping gl² +
// gr² at 2 across the range.
inline void panGains(float pan, float& gl, float& gr) {
    // Constant-power pan, pan in [-1, 1].
    double a = (pan + 1.0) * 0.25 * M_PI;
    gl = (float)(cos(a) * M_SQRT2);
    gr = (float)(sin(a) * M_SQRT2);
}

// The 808-style cymbal source: six detuned square waves at inharmonic ratios.
struct Metal {
    // Only the phase in each Saw is used, driven through squareStep.
    Saw osc[6];
};
inline float metalStep(Metal& m, double scale) {
    // Callers scale these: hats by 1.65, the crash by 2.1.
    static const double freqs[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    float s = 0.0f;
    for (int k = 0; k < 6; k++)
        s += squareStep(m.osc[k], freqs[k] * scale);
    return s * (1.0f / 6.0f);
}

} // namespace

Stereo makeStereo(int64_t frames) {
    Stereo s;
    s.l.assign((size_t)frames, 0.0f);
    s.r.assign((size_t)frames, 0.0f);
    return s;
}

void voiceKick(Stereo& bus, int64_t start, float vel) {
    const double len = 0.27;
    int64_t n = secondsToFrames(len);
    // A fixed seed makes every kick's click the same noise.
    XorShift32 rng{0x9e3779b9u};
    OnePole clickTone;
    onePoleSet(clickTone, 5000.0);
    double phase = 0.0;
    // A hard-clipped body held for 45 ms, then a clean sine tail: the clipped part's
    // harmonics fill the whole low band for the first few analysis frames, and the band
    // empties quickly once the body decays.
    const float drive = 10.0f;
    Svf round;
    svfSet(round, 900.0, 0.5);
    // At s = 1 the clipped body becomes softClip(drive) × norm = 1, so drive changes the shape but
    // not the peak.
    const float norm = 1.0f / softClip(drive);
    for (int64_t i = 0; i < n; i++) {
        double t = (double)i / sampleRate;
        // Pitch starts at 745 Hz and falls toward 45 Hz; 18 ms in it is about 45 + 74 ≈ 119 Hz.
        double f = 45.0 + 200.0 * exp(-t / 0.018) + 500.0 * exp(-t / 0.0025);
        phase += f / sampleRate;
        float s = (float)sin(twoPi * phase);
        float body = t < 0.045 ? 1.0f : (float)exp(-(t - 0.045) / 0.03);
        // The tail takes over exactly as the body fades, at 0.3 of its level, decaying over 80 ms.
        float tail = (1.0f - body) * 0.3f * (float)exp(-(t - 0.045) / 0.08);
        // A 0.8 ms rise avoids a step at the start; the last 20 ms fade to zero, e.g. fade is 0.5
        // at 0.26 s.
        float amp = (float)std::min(1.0, t / 0.0008);
        double fade = (len - t) / 0.02;
        if (fade < 1.0) amp *= (float)fade;
        // Rounded off above the low band without overshoot (critically damped), so a
        // lossy encoder has no sharp corners to ring on.
        float x = svfStep(round, (body * softClip(s * drive) * norm + tail * s) * amp).low;
        // Noise smoothed at 5 kHz and gone within a few milliseconds gives the beater click on top
        // of the body.
        float click = onePoleStep(clickTone, rngNoise(rng)) * (float)exp(-t / 0.003) * 0.25f;
        float y = vel * (x + click);
        if (!put(bus, start + i, y, y)) break;
    }
}

void voiceClap(Stereo& bus, int64_t start, float vel, uint32_t seed) {
    int64_t n = secondsToFrames(0.32);
    // Setting the low bit keeps the generator state nonzero whatever seed is passed.
    XorShift32 rng{seed | 1u};
    Svf body, air, top1, top2;
    svfSet(body, 1250.0, 1.3);
    svfSet(air, 3900.0, 1.1);
    // Rounded off above 7 kHz: the clap counts in the high-mid band, and in the top band,
    // which lights a whole backdrop, its spikes would flash the picture.
    svfSet(top1, 7000.0, 0.7);
    svfSet(top2, 7000.0, 0.7);
    // Three bursts 10.5 ms apart, each rising in 0.3 ms and decaying with a 3.5 ms time constant.
    static const double bursts[3] = {0.0, 0.0105, 0.0215};
    for (int64_t i = 0; i < n; i++) {
        double t = (double)i / sampleRate;
        double env = 0.0;
        for (double b : bursts)
            if (t >= b) env += exp(-(t - b) / 0.0035) * (t - b < 0.0003 ? (t - b) / 0.0003 : 1.0);
        // The tail swells under the bursts instead of starting after them: a gap there
        // would let the show's high-mid band dip and count the same clap twice.
        if (t >= 0.004)
            env += 0.75 * std::min(1.0, (t - 0.004) / 0.027) * exp(-(t - 0.031) / 0.055);
        float w = rngNoise(rng);
        float y = (1.9f * svfStep(body, w).band + 1.6f * svfStep(air, w).band) * (float)env * vel;
        // Saturated: noise bursts have a high crest factor, and unclipped they would only
        // make the master limiter duck everything else.
        y = svfStep(top2, svfStep(top1, 0.8f * softClip(y * 1.25f)).low).low;
        if (!put(bus, start + i, y, y)) break;
    }
}

void voiceSnare(Stereo& bus, int64_t start, float vel, float tone, uint32_t seed) {
    int64_t n = secondsToFrames(0.25);
    XorShift32 rng{seed | 1u};
    Svf shape;
    // tone 0 centres the noise band at 900 Hz and gives body gain 0.2; tone 1 gives 4100 Hz and
    // 0.6.
    svfSet(shape, 900.0 + 3200.0 * tone, 0.8);
    double phase = 0.0;
    for (int64_t i = 0; i < n; i++) {
        double t = (double)i / sampleRate;
        // Body pitch starts at 235 Hz and settles at 175 Hz within a few tens of milliseconds.
        phase += (175.0 + 60.0 * exp(-t / 0.01)) / sampleRate;
        float body = (float)(sin(twoPi * phase) * exp(-t / 0.045)) * (0.2f + 0.4f * tone);
        float noise = svfStep(shape, rngNoise(rng)).band * (float)exp(-t / 0.07) * 1.3f;
        float att = (float)std::min(1.0, t / 0.0005);
        float y = (body + noise) * att * vel;
        if (!put(bus, start + i, y, y)) break;
    }
}

void voiceHat(Stereo& bus, int64_t start, float vel, bool open, float pan, uint32_t seed) {
    // Open hats decay over 120 ms within 450 ms; closed hats over 20 ms within 120 ms.
    const double decay = open ? 0.12 : 0.02;
    int64_t n = secondsToFrames(open ? 0.45 : 0.12);
    XorShift32 rng{seed | 1u};
    Metal metal;
    Svf hp1, hp2;
    // Two high-pass stages at 8.2 kHz keep only the top of the metal and noise mix.
    svfSet(hp1, 8200.0, 0.7);
    svfSet(hp2, 8200.0, 0.7);
    float gl, gr;
    // Pan is fixed for the whole hit.
    panGains(pan, gl, gr);
    for (int64_t i = 0; i < n; i++) {
        double t = (double)i / sampleRate;
        float src = 0.6f * metalStep(metal, 1.65) + 0.5f * rngNoise(rng);
        float y = svfStep(hp2, svfStep(hp1, src).high).high;
        y *= (float)(exp(-t / decay) * std::min(1.0, t / 0.0004)) * vel * 1.4f;
        if (!put(bus, start + i, y * gl, y * gr)) break;
    }
}

void voiceCrash(Stereo& bus, int64_t start, float vel, uint32_t seed) {
    int64_t n = secondsToFrames(2.6);
    // Left and right noise use different seeds for width, while the metal part is shared and so
    // stays centred.
    XorShift32 rl{seed | 1u}, rr{(seed * 2654435761u) | 1u};
    Metal metal;
    Svf hl1, hl2, hr1, hr2;
    for (Svf* f : {&hl1, &hl2, &hr1, &hr2})
        svfSet(*f, 9000.0, 0.7);
    for (int64_t i = 0; i < n; i++) {
        double t = (double)i / sampleRate;
        float m = 0.4f * metalStep(metal, 2.1);
        // After 2.6 s the envelope is down to about exp(-3.7) ≈ 0.025 of the velocity.
        float env = (float)(exp(-t / 0.7) * std::min(1.0, t / 0.001)) * vel;
        float l = svfStep(hl2, svfStep(hl1, m + rngNoise(rl)).high).high * env;
        float r = svfStep(hr2, svfStep(hr1, m + rngNoise(rr)).high).high * env;
        if (!put(bus, start + i, l, r)) break;
    }
}

void voiceShaker(Stereo& bus, int64_t start, float vel, float pan, uint32_t seed) {
    const double decay = 0.11;
    int64_t n = secondsToFrames(0.5);
    XorShift32 rng{seed | 1u};
    Svf hp1, hp2, lp;
    svfSet(hp1, 8500.0, 0.7);
    svfSet(hp2, 8500.0, 0.7);
    // Together with the two 8.5 kHz high-passes this keeps roughly the band from 8.5 to 14 kHz.
    svfSet(lp, 14000.0, 0.7);
    float gl, gr;
    panGains(pan, gl, gr);
    for (int64_t i = 0; i < n; i++) {
        double t = (double)i / sampleRate;
        float y = svfStep(lp, svfStep(hp2, svfStep(hp1, rngNoise(rng)).high).high).low;
        // 12 ms of rise: the grains of a shaker, not the stick of a hat.
        y *= (float)(exp(-t / decay) * std::min(1.0, t / 0.012)) * vel * 0.75f;
        if (!put(bus, start + i, y * gl, y * gr)) break;
    }
}

void voiceAir(Stereo& bus, int64_t start, double seconds, float vel, uint32_t seed) {
    const double fade = 0.6;
    // Runs the hold plus one fade, since the fade-in happens inside the hold.
    int64_t n = secondsToFrames(seconds + fade);
    XorShift32 rl{seed | 1u}, rr{(seed * 2246822519u) | 1u};
    Svf hl1, hl2, hr1, hr2;
    for (Svf* f : {&hl1, &hl2, &hr1, &hr2})
        svfSet(*f, 8500.0, 0.7);
    for (int64_t i = 0; i < n; i++) {
        double t = (double)i / sampleRate;
        // In over `fade`, a slow breath across the hold, out over `fade` after it.
        double in = std::min(1.0, t / fade), out = t > seconds ? 1.0 - (t - seconds) / fade : 1.0;
        // Rises from 0.85 to 1.0 at the middle of the hold and back to 0.85 at its end, where it
        // stays through the fade.
        double breath = 0.85 + 0.15 * sin(M_PI * std::min(1.0, t / seconds));
        float a = (float)(in * std::max(0.0, out) * breath) * vel;
        float l = svfStep(hl2, svfStep(hl1, rngNoise(rl)).high).high * a;
        float r = svfStep(hr2, svfStep(hr1, rngNoise(rr)).high).high * a;
        if (!put(bus, start + i, l, r)) break;
    }
}

void voiceBass(Stereo& bus, int64_t start, int note, double hold, float vel, float bright) {
    const Adsr env{0.003f, 0.12f, 0.7f, 0.025f};
    int64_t n = secondsToFrames(hold + adsrTail(env));
    double hz = midiToHz(note);
    Saw saw, sq;
    double sub = 0.0;
    Svf lp;
    for (int64_t i = 0; i < n; i++) {
        double t = (double)i / sampleRate;
        // Retuned every 16 samples; cutoff starts at 160 + 2650 × bright Hz (2810 at bright 1) and
        // settles at 160 + 250 × bright.
        if ((i & 15) == 0)
            svfSet(lp, 160.0 + bright * 2400.0 * exp(-t / 0.07) + 250.0 * bright, 1.6);
        sub += hz / sampleRate;
        float x = 0.55f * sawStep(saw, hz) + 0.35f * squareStep(sq, hz * 1.003);
        // The sine sub is added after the filter, so the fundamental keeps its level however dark
        // the patch.
        float y = svfStep(lp, x).low + 0.55f * (float)sin(twoPi * sub);
        y = softClip(1.4f * y) * adsrLevel(env, t, hold) * vel * 0.42f;
        if (!put(bus, start + i, y, y)) break;
    }
}

void voicePad(Stereo& bus, int64_t start, int note, double hold, float vel, float bright) {
    const Adsr env{0.35f, 1.2f, 0.8f, 0.7f};
    int64_t n = secondsToFrames(hold + adsrTail(env));
    double hz = midiToHz(note);
    static const double detuneL[3] = {-0.0062, 0.0009, 0.0071};
    static const double detuneR[3] = {-0.0078, -0.0011, 0.0058};
    Saw ol[3], orr[3];
    // Start phases differ per note so stacked chords do not phase-lock into one click.
    for (int k = 0; k < 3; k++) {
        ol[k].phase = fmod(0.137 * (note + k), 1.0);
        orr[k].phase = fmod(0.311 * (note + 2 * k), 1.0);
    }
    Svf fl, fr;
    for (int64_t i = 0; i < n; i++) {
        double t = (double)i / sampleRate;
        if ((i & 31) == 0) {
            // Cutoff wobbles ±300 Hz at 0.21 Hz, retuned every 32 samples, the right side 5%
            // higher.
            double cut = 700.0 + 3200.0 * bright + 300.0 * sin(twoPi * 0.21 * t);
            svfSet(fl, cut, 0.8);
            svfSet(fr, cut * 1.05, 0.8);
        }
        float l = 0.0f, r = 0.0f;
        for (int k = 0; k < 3; k++) {
            l += sawStep(ol[k], hz * (1.0 + detuneL[k]));
            r += sawStep(orr[k], hz * (1.0 + detuneR[k]));
        }
        // The low 0.05 gain offsets three saws summed per side and stacked chord notes.
        float a = adsrLevel(env, t, hold) * vel * 0.05f;
        if (!put(bus, start + i, svfStep(fl, l).low * a, svfStep(fr, r).low * a)) break;
    }
}

void voiceLead(Stereo& bus, int64_t start, int note, double hold, float vel, float bright) {
    const Adsr env{0.004f, 0.22f, 0.55f, 0.09f};
    int64_t n = secondsToFrames(hold + adsrTail(env));
    double hz = midiToHz(note);
    Saw a, b, c;
    b.phase = 0.33;
    c.phase = 0.71;
    Svf lp;
    for (int64_t i = 0; i < n; i++) {
        double t = (double)i / sampleRate;
        // Vibrato creeps in on held notes only.
        double vib =
            1.0 + 0.004 * std::min(1.0, std::max(0.0, (t - 0.25) / 0.3)) * sin(twoPi * 5.2 * t);
        // At bright 1 the cutoff opens at 6300 Hz and settles at 2100 Hz.
        if ((i & 15) == 0) svfSet(lp, 700.0 + bright * (1400.0 + 4200.0 * exp(-t / 0.16)), 2.2);
        float x = 0.5f * sawStep(a, hz * 1.004 * vib) + 0.5f * sawStep(b, hz * 0.996 * vib) +
                  0.3f * squareStep(c, hz * 0.5 * vib);
        float y = svfStep(lp, x).low * adsrLevel(env, t, hold) * vel * 0.2f;
        if (!put(bus, start + i, y, y)) break;
    }
}

void voiceArp(Stereo& bus, int64_t start, int note, double hold, float vel, float bright) {
    const Adsr env{0.002f, 0.08f, 0.0f, 0.04f};
    // Length is the hold plus a fixed 0.35 s, not adsrTail.
    int64_t n = secondsToFrames(hold + 0.35);
    double hz = midiToHz(note);
    Saw a, b;
    Svf lp;
    for (int64_t i = 0; i < n; i++) {
        double t = (double)i / sampleRate;
        if ((i & 15) == 0) svfSet(lp, 500.0 + bright * 3800.0 * exp(-t / 0.05), 1.8);
        float x = 0.6f * squareStep(a, hz) + 0.4f * sawStep(b, hz * 2.002);
        float y = svfStep(lp, x).low * adsrLevel(env, t, hold) * vel * 0.13f;
        if (!put(bus, start + i, y, y)) break;
    }
}

void voiceOrgan(Stereo& bus, int64_t start, int note, double hold, float vel) {
    const Adsr env{0.6f, 0.5f, 1.0f, 1.0f};
    int64_t n = secondsToFrames(hold + adsrTail(env));
    double hz = midiToHz(note);
    // A slow chorus: the right side a few cents off, both drifting.
    double pl = 0.0, pr = 0.25, ol = 0.5, orr = 0.75;
    for (int64_t i = 0; i < n; i++) {
        double t = (double)i / sampleRate;
        // ±0.15% at 0.3 Hz; the right fundamental divides by drift, so the two sides bend in
        // opposite directions.
        double drift = 1.0 + 0.0015 * sin(twoPi * 0.3 * t);
        pl += hz * drift / sampleRate;
        pr += hz * 1.003 / drift / sampleRate;
        ol += 2.0 * hz * drift / sampleRate;
        // The right octave is 0.2% sharp and does not drift.
        orr += 2.0 * hz * 1.002 / sampleRate;
        float a = adsrLevel(env, t, hold) * vel * 0.06f;
        float l = (float)(sin(twoPi * pl) + 0.25 * sin(twoPi * ol)) * a;
        float r = (float)(sin(twoPi * pr) + 0.25 * sin(twoPi * orr)) * a;
        if (!put(bus, start + i, l, r)) break;
    }
}

void voiceSweep(Stereo& bus, int64_t start, double seconds, double fromHz, double toHz, float vel,
                uint32_t seed) {
    int64_t n = secondsToFrames(seconds);
    XorShift32 rl{seed | 1u}, rr{(seed * 747796405u) | 1u};
    Svf fl, fr;
    for (int64_t i = 0; i < n; i++) {
        double u = (double)i / n;
        if ((i & 31) == 0) {
            // Exponential glide: from 200 to 8000 Hz, the midpoint u = 0.5 sits at √(200 × 8000) ≈
            // 1265 Hz; fromHz must be nonzero.
            double hz = fromHz * pow(toHz / fromHz, u);
            svfSet(fl, hz, 2.5);
            svfSet(fr, hz * 1.02, 2.5);
        }
        // The u² swell reaches a quarter of vel halfway and full vel at the end.
        float a = (float)(u * u) * vel;
        if (!put(bus, start + i, svfStep(fl, rngNoise(rl)).band * a,
                 svfStep(fr, rngNoise(rr)).band * a))
            break;
    }
}

} // namespace music
