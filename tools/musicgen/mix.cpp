#include "mix.h"

#include "effects.h"

#include <algorithm>

namespace music {

namespace {

// Per instrument: where its signal goes.
struct Routing {
    float dry, reverb, delay, duck;
};
// Everything but the kick ducks under it. The kick's level is absolute (it skips the
// master gain); the rest scales with the master gain.
const Routing routing[instrumentCount] = {
    /* kick  */ {0.63f, 0.00f, 0.00f, 0.0f},
    /* clap  */ {0.77f, 0.22f, 0.00f, 0.0f},
    /* snare */ {0.80f, 0.20f, 0.00f, 0.5f},
    /* hatC  */ {1.00f, 0.04f, 0.00f, 0.6f},
    /* hatO  */ {0.80f, 0.06f, 0.00f, 0.6f},
    /* crash */ {0.30f, 0.10f, 0.00f, 0.6f},
    /* bass  */ {1.00f, 0.00f, 0.00f, 0.85f},
    /* pad   */ {1.30f, 0.55f, 0.00f, 0.85f},
    /* lead  */ {1.40f, 0.30f, 0.30f, 0.7f},
    /* arp   */ {1.40f, 0.25f, 0.40f, 0.75f},
    /* sweep */ {0.50f, 0.40f, 0.00f, 0.5f},
    // The treble that the picture follows is never ducked: a dip at every kick would
    // pulse it at the kick's rate.
    /* shaker */ {1.00f, 0.06f, 0.00f, 0.0f},
    /* air   */ {1.00f, 0.00f, 0.00f, 0.0f},
    // Nor is the organ: it holds the heads' light steady.
    /* organ */ {1.00f, 0.15f, 0.00f, 0.0f},
};

void renderEvent(Stereo& bus, const Event& e, uint32_t seed) {
    const int64_t at = stepToFrame(e.step);
    const double hold = stepToSeconds(e.length);
    switch (e.inst) {
    case instKick:
        voiceKick(bus, at, e.vel);
        break;
    case instClap:
        voiceClap(bus, at, e.vel, seed);
        break;
    case instSnare:
        voiceSnare(bus, at, e.vel, e.tone, seed);
        break;
    case instHatClosed:
        voiceHat(bus, at, e.vel, false, e.pan, seed);
        break;
    case instHatOpen:
        voiceHat(bus, at, e.vel, true, e.pan, seed);
        break;
    case instCrash:
        voiceCrash(bus, at, e.vel, seed);
        break;
    case instBass:
        voiceBass(bus, at, e.note, hold, e.vel, e.bright);
        break;
    case instPad:
        voicePad(bus, at, e.note, hold, e.vel, e.bright);
        break;
    case instLead:
        voiceLead(bus, at, e.note, hold, e.vel, e.bright);
        break;
    case instArp:
        voiceArp(bus, at, e.note, hold, e.vel, e.bright);
        break;
    case instSweep:
        voiceSweep(bus, at, hold, e.bright, e.pan, e.vel, seed);
        break;
    case instShaker:
        voiceShaker(bus, at, e.vel, e.pan, seed);
        break;
    case instAir:
        voiceAir(bus, at, hold, e.vel, seed);
        break;
    case instOrgan:
        voiceOrgan(bus, at, e.note, hold, e.vel);
        break;
    default:
        break;
    }
}

// The side-chain: a dip around every kick. It starts 4 ms early (the score says when the
// kick comes), so the kick's first transient already has the headroom to itself.
std::vector<float> kickDucking(const Score& score, int64_t frames) {
    std::vector<float> env(frames, 0.0f);
    const int64_t lead = (int64_t)(0.004 * sampleRate);
    const int64_t len = (int64_t)(0.25 * sampleRate);
    for (const Event& e : score.events) {
        if (e.inst != instKick) continue;
        int64_t at = stepToFrame(e.step);
        for (int64_t i = -lead; i < len; i++) {
            int64_t k = at + i;
            if (k < 0 || k >= frames) continue;
            float v = i < 0 ? (float)(lead + i) / lead : (float)exp(-(double)i / sampleRate / 0.08);
            env[k] = std::max(env[k], v);
        }
    }
    return env;
}

std::vector<float> duckCurve(const std::vector<float>& env, float depth) {
    std::vector<float> g(env.size());
    for (size_t i = 0; i < env.size(); i++)
        g[i] = 1.0f - depth * env[i];
    return g;
}

void addScaled(Stereo& dst, const Stereo& src, float g) {
    if (g == 0.0f) return;
    for (size_t i = 0; i < dst.l.size(); i++) {
        dst.l[i] += src.l[i] * g;
        dst.r[i] += src.r[i] * g;
    }
}

float fadeAt(const Score& score, double pattern) {
    const auto& f = score.fade;
    if (f.empty()) return 1.0f;
    if (pattern <= f.front().first) return f.front().second;
    for (size_t k = 1; k < f.size(); k++) {
        if (pattern <= f[k].first) {
            double u = (pattern - f[k - 1].first) / (f[k].first - f[k - 1].first);
            return (float)(f[k - 1].second + u * (f[k].second - f[k - 1].second));
        }
    }
    return 0.0f;
}

} // namespace

int64_t trackFrames() {
    return stepToFrame(trackPatterns * stepsPerPattern);
}

int64_t stepToFrame(double step) {
    return llround(stepToSeconds(step) * sampleRate);
}

Stereo renderTrack(const Score& score, const MixOptions& opt) {
    const int64_t frames = trackFrames();
    Stereo master = makeStereo(frames);
    Stereo reverbSend = makeStereo(frames);
    Stereo delaySend = makeStereo(frames);
    const std::vector<float> duck = kickDucking(score, frames);
    Stereo kick;

    for (int inst = 0; inst < instrumentCount; inst++) {
        if (opt.solo >= 0 && inst != opt.solo) continue;
        Stereo bus = makeStereo(frames);
        uint32_t seed = 0x1000u + 7919u * (uint32_t)inst;
        bool any = false;
        for (const Event& e : score.events) {
            if (e.inst != inst) continue;
            renderEvent(bus, e, seed);
            seed += 0x9e3779b9u;
            any = true;
        }
        if (!any) continue;
        const Routing& r = routing[inst];
        if (inst == instPad) applyHighPass(bus, 170.0);
        if (r.duck > 0.0f) applyGainCurve(bus, duckCurve(duck, r.duck));
        if (opt.solo >= 0) return bus;
        if (inst == instKick) {
            // The kick bypasses the mix bus: the limiter keeps room for it instead of
            // turning it down, since the show's low band reads its full level.
            kick = makeStereo(frames);
            addScaled(kick, bus, r.dry);
            continue;
        }
        addScaled(master, bus, r.dry);
        addScaled(reverbSend, bus, r.reverb);
        addScaled(delaySend, bus, r.delay);
    }

    // Dotted-eighth echoes: they fall between the sixteenths and widen the leads.
    applyPingPong(delaySend, stepToFrame(3), 0.42f, 3500.0);
    applyGainCurve(delaySend, duckCurve(duck, 0.5f));
    addScaled(master, delaySend, 0.8f);
    addScaled(reverbSend, delaySend, 0.3f);
    delaySend = Stereo();

    applyReverb(reverbSend, {0.78f, 0.55f, 220.0f, 4500.0f});
    applyGainCurve(reverbSend, duckCurve(duck, 0.6f));
    addScaled(master, reverbSend, 1.0f);
    reverbSend = Stereo();

    for (int64_t i = 0; i < frames; i++) {
        master.l[i] *= opt.masterGain;
        master.r[i] *= opt.masterGain;
    }
    applyLimiter(master, opt.ceiling, 0.08, kick.l.empty() ? nullptr : &kick);
    if (!kick.l.empty()) addScaled(master, kick, 1.0f);
    const double framesPerPattern = stepsPerPattern * secondsPerStep * sampleRate;
    for (int64_t i = 0; i < frames; i++) {
        float g = fadeAt(score, i / framesPerPattern);
        master.l[i] *= g;
        master.r[i] *= g;
    }
    return master;
}

} // namespace music
