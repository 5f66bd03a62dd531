/*
 * Turns a finished track into the numbers the tests and the analysis tool check. decodeOgg fills
 * equal-length left and right buffers, monoMix averages them, and runDetector feeds that mono
 * signal through the shared spectrum and beat step at a fixed frame rate, carrying the detector
 * state from frame to frame. summarisePatterns and middleSceneRuns group those frames by
 * 4.8-second pattern and expect them in rising time, as runDetector produces them.
 * measureLoudness, patternLoudness and adjacentPatternDistances work on the audio directly.
 */
#include "track_analysis.h"

#include <ebur128.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>

namespace music {

bool decodeOgg(const std::string& path, DecodedAudio& out) {
    OggVorbis_File vf;
    // A nonzero return means nothing was opened, so there is nothing to clear.
    if (ov_fopen(path.c_str(), &vf) != 0) return false;
    vorbis_info* vi = ov_info(&vf, -1);
    out.rate = (int)vi->rate;
    out.channels = vi->channels;
    out.left.clear();
    out.right.clear();
    int section = 0;
    bool ok = true;
    for (;;) {
        float** pcm = nullptr;
        // Returns frames per channel, 0 at end of stream and negative on a read error; pcm points
        // at per-channel arrays that the decoder owns.
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n == 0) break;
        // Samples decoded before the error stay in out, but the call reports false.
        if (n < 0) {
            ok = false;
            break;
        }
        out.left.insert(out.left.end(), pcm[0], pcm[0] + n);
        // A mono file copies channel 0 into right as well, so left and right always have the same
        // length, which monoMix and the loudness code rely on when they index right by left's
        // size.
        const float* r = out.channels > 1 ? pcm[1] : pcm[0];
        out.right.insert(out.right.end(), r, r + n);
    }
    ov_clear(&vf);
    return ok;
}

std::vector<float> monoMix(const DecodedAudio& audio) {
    std::vector<float> m(audio.left.size());
    for (size_t i = 0; i < m.size(); i++)
        m[i] = (audio.left[i] + audio.right[i]) * 0.5f;
    return m;
}

std::vector<DetectorFrame> runDetector(const std::vector<float>& mono, int rate, double fps,
                                       double offsetSeconds) {
    std::vector<DetectorFrame> frames;
    // Count 0 and every band held, the state the show starts from.
    float level[BAND_COUNT] = {};
    int count[BAND_COUNT] = {};
    int held[BAND_COUNT] = {1, 1, 1, 1};
    float bins[SPECTRUM_BINS];
    const double duration = (double)mono.size() / rate;
    // Frames run while t is at most the duration: 10 s of audio at 60 fps with no offset gives 601
    // frames, the last exactly at the end.
    for (long n = 0;; n++) {
        double t = offsetSeconds + n / fps;
        if (t > duration) break;
        brixSpectrumEndingAt(mono.data(), 0, (long long)mono.size(), (long long)floor(t * rate),
                             bins);
        // level, count and held persist across iterations, so one frame cannot be computed on its
        // own without all frames before it.
        brixBeatStep(bins, level, count, held);
        DetectorFrame f;
        f.seconds = t;
        std::copy(level, level + BAND_COUNT, f.level);
        std::copy(count, count + BAND_COUNT, f.count);
        frames.push_back(f);
    }
    return frames;
}

std::vector<PatternStats> summarisePatterns(const std::vector<DetectorFrame>& frames) {
    std::vector<PatternStats> out;
    int before[BAND_COUNT] = {};
    for (const DetectorFrame& f : frames) {
        // Truncation picks the pattern: a frame at 10.0 s lands in pattern 2 (10 / 4.8 = 2.08).
        size_t p = (size_t)(f.seconds / patternSeconds);
        // Patterns that hold no frame are still created, with zero beats, the previous pattern's
        // countAtEnd and min/max left at the 1e9 / -1e9 sentinels.
        while (out.size() <= p) {
            PatternStats s;
            for (int b = 0; b < BAND_COUNT; b++) {
                s.beats[b] = 0;
                s.minLevel[b] = 1e9f;
                s.maxLevel[b] = -1e9f;
                s.countAtEnd[b] = out.empty() ? 0 : out.back().countAtEnd[b];
            }
            out.push_back(s);
        }
        PatternStats& s = out[p];
        for (int b = 0; b < BAND_COUNT; b++) {
            // before holds the count of the previous frame, so beats between the last frame of one
            // pattern and the first of the next are credited to the later pattern; it starts at 0
            // to match runDetector's start-up counts.
            s.beats[b] += f.count[b] - before[b];
            before[b] = f.count[b];
            s.minLevel[b] = std::min(s.minLevel[b], f.level[b]);
            s.maxLevel[b] = std::max(s.maxLevel[b], f.level[b]);
            s.countAtEnd[b] = f.count[b];
        }
    }
    return out;
}

std::vector<SceneRun> middleSceneRuns(const std::vector<DetectorFrame>& frames) {
    std::vector<SceneRun> runs;
    for (const DetectorFrame& f : frames) {
        double p = f.seconds / patternSeconds;
        if (p < 8.0 || p >= 27.0) continue;
        // Same as (count / 40) mod 4: count 95 gives 2, count 165 gives 4 mod 4 = 0.
        int scene = (int)(f.count[2] * 0.025) % 4;
        // A run opens only when the scene changes and closes the previous one at this frame, so
        // neighbouring runs never share a scene.
        if (runs.empty() || runs.back().scene != scene) {
            if (!runs.empty()) runs.back().toPattern = p;
            runs.push_back({scene, p, p});
        }
        runs.back().toPattern = std::min(27.0, p);
    }
    // The last run is stretched to pattern 27 even if its final frame lies earlier.
    if (!runs.empty()) runs.back().toPattern = 27.0;
    return runs;
}

bool measureLoudness(const DecodedAudio& audio, Loudness& out) {
    ebur128_state* st =
        ebur128_init(2, (unsigned long)audio.rate,
                     EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_SAMPLE_PEAK);
    if (!st) return false;
    // libebur128 takes interleaved frames, left then right.
    std::vector<float> inter(audio.left.size() * 2);
    for (size_t i = 0; i < audio.left.size(); i++) {
        inter[2 * i] = audio.left[i];
        inter[2 * i + 1] = audio.right[i];
    }
    bool ok = ebur128_add_frames_float(st, inter.data(), audio.left.size()) == EBUR128_SUCCESS;
    double tp = 0.0, sp = 0.0;
    // Stops at the first failed query; taking the max over both channels reports the louder one.
    for (unsigned c = 0; c < 2 && ok; c++) {
        double v = 0.0;
        ok = ebur128_true_peak(st, c, &v) == EBUR128_SUCCESS;
        tp = std::max(tp, v);
        ok = ok && ebur128_sample_peak(st, c, &v) == EBUR128_SUCCESS;
        sp = std::max(sp, v);
    }
    ok = ok && ebur128_loudness_global(st, &out.integratedLufs) == EBUR128_SUCCESS;
    // The 1e-12 floor turns silence into -240 dB instead of the log of zero; peaks are written
    // even when ok is false.
    out.truePeakDbfs = 20.0 * log10(std::max(tp, 1e-12));
    out.samplePeakDbfs = 20.0 * log10(std::max(sp, 1e-12));
    ebur128_destroy(&st);
    return ok;
}

} // namespace music

namespace music {

std::vector<double> patternLoudness(const DecodedAudio& audio) {
    std::vector<double> out;
    ebur128_state* st = ebur128_init(2, (unsigned long)audio.rate, EBUR128_MODE_M);
    const unsigned long windowMs = (unsigned long)(patternSeconds * 1000.0);
    // A window longer than the default must be allowed before loudness_window can ask for it; on
    // failure the result is empty.
    if (!st || ebur128_set_max_window(st, windowMs) != EBUR128_SUCCESS) {
        if (st) ebur128_destroy(&st);
        return out;
    }
    // Frames per pattern, e.g. 4.8 s at 48000 Hz gives 230400; a trailing partial pattern is never
    // measured.
    const size_t per = (size_t)(patternSeconds * audio.rate);
    std::vector<float> inter(per * 2);
    for (size_t start = 0; start + per <= audio.left.size(); start += per) {
        for (size_t i = 0; i < per; i++) {
            inter[2 * i] = audio.left[start + i];
            inter[2 * i + 1] = audio.right[start + i];
        }
        double l = -HUGE_VAL;
        if (ebur128_add_frames_float(st, inter.data(), per) == EBUR128_SUCCESS)
            ebur128_loudness_window(st, windowMs, &l);
        out.push_back(l);
    }
    ebur128_destroy(&st);
    return out;
}

namespace {

constexpr int distanceBands = 24;

// Step-by-step band spectra of one pattern, in dB.
std::vector<float> patternProfile(const std::vector<float>& mono, int rate, int pattern) {
    static int edges[distanceBands + 1];
    // Filled once; the last edge is 512 after filling, so the test fails on later calls.
    if (!edges[distanceBands]) {
        for (int b = 0; b <= distanceBands; b++)
            edges[b] = std::max(1 + b, (int)lround(pow(512.0, (double)b / distanceBands)));
    }
    std::vector<float> profile;
    float bins[SPECTRUM_BINS];
    const double stepSeconds = patternSeconds / 64.0;
    for (int s = 0; s < 64; s++) {
        double mid = (pattern * 64 + s + 0.5) * stepSeconds;
        // The end sample is half a window past the step's middle, which centres the window on it.
        brixSpectrumEndingAt(mono.data(), 0, (long long)mono.size(),
                             (long long)(mid * rate) + SPECTRUM_WINDOW / 2, bins);
        for (int b = 0; b < distanceBands; b++) {
            double sum = 0.0;
            for (int k = edges[b]; k < std::min(edges[b + 1], (int)SPECTRUM_BINS); k++)
                sum += bins[k];
            // The 1e-9 keeps silence out of log10, and the floor caps it at -60 dB; each pattern
            // yields 64 × 24 = 1536 values.
            profile.push_back((float)std::max(-60.0, 20.0 * log10(sum + 1e-9)));
        }
    }
    return profile;
}

} // namespace

std::vector<double> adjacentPatternDistances(const std::vector<float>& mono, int rate) {
    std::vector<double> out;
    // Only whole patterns count, so fewer than two patterns gives an empty result.
    int patterns = (int)(mono.size() / (patternSeconds * rate));
    std::vector<float> prev = patternProfile(mono, rate, 0);
    for (int p = 0; p + 1 < patterns; p++) {
        std::vector<float> next = patternProfile(mono, rate, p + 1);
        double sum = 0.0;
        for (size_t i = 0; i < prev.size(); i++)
            sum += (double)(next[i] - prev[i]) * (next[i] - prev[i]);
        out.push_back(sqrt(sum / prev.size()));
        // Swapping hands the new profile on as the previous one, so each pattern is profiled once.
        prev.swap(next);
    }
    return out;
}

} // namespace music
