#include "effects.h"

#include <algorithm>

namespace music {

namespace {

struct Comb {
    std::vector<float> buf;
    size_t pos = 0;
    float store = 0.0f;
};
inline float combStep(Comb& c, float x, float feedback, float damp) {
    float y = c.buf[c.pos];
    c.store = y * (1.0f - damp) + c.store * damp;
    c.buf[c.pos] = x + c.store * feedback;
    if (++c.pos == c.buf.size()) c.pos = 0;
    return y;
}

struct Allpass {
    std::vector<float> buf;
    size_t pos = 0;
};
inline float allpassStep(Allpass& a, float x) {
    float b = a.buf[a.pos];
    float y = b - x;
    a.buf[a.pos] = x + b * 0.5f;
    if (++a.pos == a.buf.size()) a.pos = 0;
    return y;
}

} // namespace

void applyReverb(Stereo& bus, const ReverbParams& p) {
    // Schroeder-Moorer network: eight damped combs in parallel, four allpasses in series,
    // the right channel's delays offset so the tail is wide.
    static const int combLen[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int allLen[4] = {556, 441, 341, 225};
    const int spread = 23;
    Comb cl[8], cr[8];
    Allpass al[4], ar[4];
    for (int k = 0; k < 8; k++) {
        cl[k].buf.assign(combLen[k], 0.0f);
        cr[k].buf.assign(combLen[k] + spread, 0.0f);
    }
    for (int k = 0; k < 4; k++) {
        al[k].buf.assign(allLen[k], 0.0f);
        ar[k].buf.assign(allLen[k] + spread, 0.0f);
    }
    const float feedback = 0.7f + 0.28f * p.roomSize;
    const float damp = 0.4f * p.damping;
    Svf hp, lp;
    svfSet(hp, p.lowCutHz, 0.7);
    svfSet(lp, p.highCutHz, 0.7);
    for (size_t i = 0; i < bus.l.size(); i++) {
        float in = (bus.l[i] + bus.r[i]) * 0.5f;
        in = svfStep(lp, svfStep(hp, in).high).low * 0.03f;
        float l = 0.0f, r = 0.0f;
        for (int k = 0; k < 8; k++) {
            l += combStep(cl[k], in, feedback, damp);
            r += combStep(cr[k], in, feedback, damp);
        }
        for (int k = 0; k < 4; k++) {
            l = allpassStep(al[k], l);
            r = allpassStep(ar[k], r);
        }
        bus.l[i] = l;
        bus.r[i] = r;
    }
}

void applyPingPong(Stereo& bus, int64_t delayFrames, float feedback, float toneHz) {
    size_t d = (size_t)delayFrames;
    std::vector<float> bl(d, 0.0f), br(d, 0.0f);
    size_t pos = 0;
    OnePole tl, tr;
    onePoleSet(tl, toneHz);
    onePoleSet(tr, toneHz);
    for (size_t i = 0; i < bus.l.size(); i++) {
        float in = (bus.l[i] + bus.r[i]) * 0.5f;
        float outL = bl[pos], outR = br[pos];
        // The input enters on the left; each repeat crosses to the other side.
        bl[pos] = onePoleStep(tl, in + outR * feedback);
        br[pos] = onePoleStep(tr, outL);
        if (++pos == d) pos = 0;
        bus.l[i] = outL;
        bus.r[i] = outR;
    }
}

void applyGainCurve(Stereo& bus, const std::vector<float>& gain) {
    size_t n = std::min(bus.l.size(), gain.size());
    for (size_t i = 0; i < n; i++) {
        bus.l[i] *= gain[i];
        bus.r[i] *= gain[i];
    }
}

void applyHighPass(Stereo& bus, double hz) {
    Svf fl, fr;
    svfSet(fl, hz, 0.7);
    svfSet(fr, hz, 0.7);
    for (size_t i = 0; i < bus.l.size(); i++) {
        bus.l[i] = svfStep(fl, bus.l[i]).high;
        bus.r[i] = svfStep(fr, bus.r[i]).high;
    }
}

void applyLimiter(Stereo& bus, float ceiling, double releaseSeconds, const Stereo* reserved) {
    const size_t n = bus.l.size();
    const size_t look = 64; // ~1.5 ms: the gain is fully down before the peak arrives
    // Peak estimate per frame: the larger of the sample and the 4x-interpolated values
    // between it and the next (cubic), over both channels.
    std::vector<float> peak(n, 0.0f);
    auto interPeak = [n](const std::vector<float>& x, size_t i) {
        float p0 = x[i > 0 ? i - 1 : 0], p1 = x[i], p2 = x[std::min(i + 1, n - 1)],
              p3 = x[std::min(i + 2, n - 1)];
        float m = fabsf(p1);
        for (int k = 1; k < 4; k++) {
            float t = k * 0.25f;
            float v = p1 + 0.5f * t *
                               (p2 - p0 +
                                t * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3 +
                                     t * (3.0f * (p1 - p2) + p3 - p0)));
            m = std::max(m, fabsf(v));
        }
        return m;
    };
    for (size_t i = 0; i < n; i++)
        peak[i] = std::max(interPeak(bus.l, i), interPeak(bus.r, i));
    // Required gain per frame, then a running minimum over the look-ahead window so the
    // gain starts falling before the peak, then a smooth release.
    std::vector<float> need(n);
    for (size_t i = 0; i < n; i++) {
        float room = ceiling;
        if (reserved) room -= std::max(interPeak(reserved->l, i), interPeak(reserved->r, i));
        room = std::max(room, 0.0f);
        need[i] = peak[i] > room ? room / peak[i] : 1.0f;
    }
    // Sliding minimum over the next `look` frames, then a box average of `look` frames:
    // at a peak every averaged value already includes it, so the gain there is at most
    // what the peak needs, and it ramps down linearly before it.
    std::vector<float> m(n);
    std::vector<size_t> dq(n);
    size_t head = 0, tail = 0;
    for (size_t j = n; j-- > 0;) {
        while (tail > head && need[dq[tail - 1]] >= need[j])
            tail--;
        dq[tail++] = j;
        while (dq[head] >= j + look)
            head++;
        m[j] = need[dq[head]];
    }
    std::vector<float> gain(n);
    double acc = 0.0;
    for (size_t i = 0; i < n; i++) {
        acc += m[i];
        if (i >= look) acc -= m[i - look];
        gain[i] = (float)(acc / look) + (i < look ? (float)(look - 1 - i) / look : 0.0f);
        gain[i] = std::min(gain[i], m[i]);
    }
    // Forward pass: release no faster than the release time constant.
    const float rel = (float)(1.0 - exp(-1.0 / (releaseSeconds * sampleRate)));
    float cur = 1.0f;
    for (size_t i = 0; i < n; i++) {
        cur = gain[i] < cur ? gain[i] : cur + (gain[i] - cur) * rel;
        bus.l[i] *= cur;
        bus.r[i] *= cur;
    }
}

} // namespace music
