// musicanalyze: how the show hears a track. Prints per pattern the beats of each band
// and the range of each band level, the middle scenes the band-2 beats select, the
// loudness and peaks, and optionally draws a spectrogram with the band levels.
//   musicanalyze <file.ogg> [--fps F] [--offset S] [--png out.png [--from P] [--to P]]
//                [--trace P]   (every frame of pattern P)
#include "track_analysis.h"

#include "lib/image_io.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Decodes an Ogg file, mixes it down to mono and runs the band detector over it at the chosen
// frame rate and offset. It then prints what the show would see: per-pattern loudness, beat counts
// and level ranges per band, the middle-scene runs, level percentiles, distances between
// neighbouring patterns and the whole-track loudness. The same detector frames feed every printed
// section after decoding, and drawPng plots them over a spectrogram of the mono signal for a
// window of patterns. sceneNames is indexed directly by each run's scene number.
const char* const sceneNames[4] = {"Aargh", "Treehand", "Woodhead", "Twirlface"};

// Spectrogram on top (log frequency, magnitude in dB), the four band levels below with
// their thresholds, pattern boundaries as faint vertical lines.
void drawPng(const char* path, const std::vector<float>& mono, int rate,
             const std::vector<music::DetectorFrame>& frames, double fromP, double toP) {
    const int colsPerPattern = 96;
    // One pattern spans 96 columns, so --from 8 --to 10 gives a 192-pixel-wide image; an empty or
    // reversed range still yields one column.
    const int w = std::max(1, (int)((toP - fromP) * colsPerPattern));
    const int gramRows = 256, laneH = 70, lanes = 4;
    const int h = gramRows + lanes * laneH;
    // Rows 0 to 255 hold the spectrogram and each band gets a 70-row lane below it, 536 rows in
    // all, stored as packed RGB.
    std::vector<unsigned char> img((size_t)w * h * 3, 0);
    // Out-of-range coordinates are dropped silently, so callers may draw ticks or edges that fall
    // outside the image.
    auto px = [&](int x, int y, int r, int g, int b) {
        if (x < 0 || x >= w || y < 0 || y >= h) return;
        unsigned char* p = &img[((size_t)y * w + x) * 3];
        p[0] = (unsigned char)r, p[1] = (unsigned char)g, p[2] = (unsigned char)b;
    };
    float bins[SPECTRUM_BINS];
    for (int x = 0; x < w; x++) {
        // Column x maps back to pattern fromP + x/96, then to seconds and a sample index for the
        // spectrum.
        double t = (fromP + (double)x / colsPerPattern) * music::patternSeconds;
        brixSpectrumEndingAt(mono.data(), 0, (long long)mono.size(), (long long)(t * rate), bins);
        for (int y = 0; y < gramRows; y++) {
            // Log-frequency rows from bin 1 (43 Hz) to bin 511, so notes get room.
            double u = (double)(gramRows - 1 - y) / (gramRows - 1);
            // Row 0 gives u = 1 and bin 511, the bottom row gives u = 0 and bin 1; the middle row
            // lands near bin 23, since 511^0.5 is about 22.6.
            int bin = std::min(SPECTRUM_BINS - 1, (int)lround(pow(511.0, u)));
            float m = bins[bin];
            float db = m > 1e-6f ? 20.0f * log10f(m) : -120.0f;
            // Maps -70 dB to 0 and 0 dB to 1, clamped; a bin at or below 1e-6 reads -120 dB, so it
            // draws as the darkest blue (0, 0, 76).
            float v = std::min(1.0f, std::max(0.0f, (db + 70.0f) / 70.0f));
            px(x, y, (int)(255 * std::min(1.0f, v * 1.6f)), (int)(255 * v * v),
               (int)(255 * (0.3f + 0.7f * v) * (1 - v)));
        }
        // Band edges.
        for (int b = 1; b < BAND_COUNT; b++)
            px(x,
               gramRows - 1 -
                   (int)lround(log((double)bandFirstBin[b]) / log(511.0) * (gramRows - 1)),
               90, 90, 90);
    }
    // Full scale per lane; higher levels are clamped to the lane's top.
    const float laneMax[4] = {4.0f, 3.0f, 2.0f, 6.0f};
    for (int b = 0; b < lanes; b++) {
        int top = gramRows + b * laneH;
        auto yOf = [&](float v) {
            // A level of 0 lands on the lane's bottom row and laneMax three rows below its top; in
            // lane 0 a level of 2 sits 33 rows above the bottom.
            return top + laneH - 1 - (int)(std::min(v, laneMax[b]) / laneMax[b] * (laneH - 4));
        };
        for (int x = 0; x < w; x++) {
            for (int y = top; y < top + laneH; y++)
                px(x, y, 16, 16, 24);
            px(x, yOf(beatOnThreshold[b]), 120, 40, 40);
            px(x, yOf(beatOffThreshold[b]), 40, 80, 120);
            px(x, top, 70, 70, 70);
        }
        // Reset per lane, so the first frame in range never marks a tick.
        int lastCount = -1;
        for (const music::DetectorFrame& f : frames) {
            double p = f.seconds / music::patternSeconds;
            if (p < fromP || p >= toP) continue;
            // When frames come faster than 96 per pattern, several share one column and later ones
            // draw over earlier ones.
            int x = (int)((p - fromP) * colsPerPattern);
            int y0 = yOf(f.level[b]);
            for (int y = y0; y < top + laneH; y++)
                px(x, y, 120, 200, 120);
            // A yellow tick at the top of the lane marks each frame where that band's beat count
            // changed.
            if (lastCount >= 0 && f.count[b] != lastCount)
                for (int y = top + 1; y < top + 8; y++)
                    px(x, y, 255, 255, 80);
            lastCount = f.count[b];
        }
    }
    // A dashed line, every second row, through the whole height at each whole pattern inside the
    // range.
    for (int p = (int)ceil(fromP); p < toP; p++) {
        int x = (int)((p - fromP) * colsPerPattern);
        for (int y = 0; y < h; y += 2)
            px(x, y, 200, 200, 200);
    }
    // A failed write is only reported; main still exits with 0.
    if (!writePng(path, img.data(), w, h, 3))
        fprintf(stderr, "musicanalyze: cannot write %s\n", path);
}

} // namespace

int main(int argc, char** argv) {
    const char* file = nullptr;
    const char* png = nullptr;
    double fps = 60.0, offset = 0.0, fromP = 0.0, toP = -1.0;
    int trace = -1;
    for (int i = 1; i < argc; i++) {
        // A flag given last with no value reads "0", so --fps alone fails the fps check and --png
        // alone writes a file named 0.
        auto next = [&]() { return i + 1 < argc ? argv[++i] : (const char*)"0"; };
        if (!strcmp(argv[i], "--fps"))
            fps = atof(next());
        else if (!strcmp(argv[i], "--offset"))
            offset = atof(next());
        else if (!strcmp(argv[i], "--png"))
            png = next();
        else if (!strcmp(argv[i], "--from"))
            fromP = atof(next());
        else if (!strcmp(argv[i], "--to"))
            toP = atof(next());
        else if (!strcmp(argv[i], "--trace"))
            trace = atoi(next());
        else
            file = argv[i];
    }
    if (!file || fps <= 0.0) {
        fprintf(stderr, "usage: musicanalyze <file.ogg> [--fps F] [--offset S] "
                        "[--png out.png [--from P] [--to P]] [--trace P]\n");
        // Exit code 2 for bad usage, 1 when the file cannot be decoded.
        return 2;
    }
    music::DecodedAudio audio;
    if (!music::decodeOgg(file, audio)) {
        fprintf(stderr, "musicanalyze: cannot decode %s\n", file);
        return 1;
    }
    std::vector<float> mono = music::monoMix(audio);
    double seconds = (double)mono.size() / audio.rate;
    printf("%s: %d Hz, %d channels, %.3f s = %.3f patterns\n", file, audio.rate, audio.channels,
           seconds, seconds / music::patternSeconds);

    auto frames = music::runDetector(mono, audio.rate, fps, offset);
    auto table = music::summarisePatterns(frames);
    auto lufs = music::patternLoudness(audio);
    printf("\npat |  LUFS | beats b0 b1 b2 b3 | N2 end | level b0      b1      b2      b3\n");
    for (size_t p = 0; p < table.size(); p++) {
        const music::PatternStats& s = table[p];
        // The loudness list can be shorter than the detector's table; those rows show a dash.
        if (p < lufs.size())
            printf("%3zu | %5.1f |", p, lufs[p]);
        else
            printf("%3zu |     - |", p); // a part pattern at the end
        printf("      %2d %2d %2d %2d | %6d |", s.beats[0], s.beats[1], s.beats[2], s.beats[3],
               s.countAtEnd[2]);
        for (int b = 0; b < BAND_COUNT; b++)
            printf(" %.2f-%.2f", s.minLevel[b], s.maxLevel[b]);
        printf("\n");
    }
    printf("\nmiddle scenes (band-2 beats / 40 mod 4), patterns 8 to 27:\n");
    for (const music::SceneRun& r : music::middleSceneRuns(frames))
        printf("  %-9s %6.2f .. %6.2f (%.2f patterns)\n", sceneNames[r.scene], r.fromPattern,
               r.toPattern, r.toPattern - r.fromPattern);

    // Spread of each band level over the main part (patterns 8 to 27).
    printf("\nband levels over patterns 8 to 27, percentiles 10 / 50 / 90 / 99 / max:\n");
    for (int b = 0; b < BAND_COUNT; b++) {
        std::vector<float> v;
        for (const music::DetectorFrame& f : frames) {
            double p = f.seconds / music::patternSeconds;
            // Only frames from pattern 8 up to, but not including, 27.
            if (p >= 8.0 && p < 27.0) v.push_back(f.level[b]);
        }
        // Every band reads the same frames, so if band 0 finds none, no later band will.
        if (v.empty()) break;
        std::sort(v.begin(), v.end());
        // Nearest-rank index q times n, clamped to the last; with 1000 values the 99th percentile
        // is v[990].
        auto at = [&](double q) { return v[std::min(v.size() - 1, (size_t)(q * v.size()))]; };
        printf("  band %d: %.2f / %.2f / %.2f / %.2f / %.2f\n", b, at(0.1), at(0.5), at(0.9),
               at(0.99), v.back());
    }

    std::vector<double> distance = music::adjacentPatternDistances(mono, audio.rate);
    printf("\nadjacent patterns, RMS step-spectrum difference in dB (p to p + 1):\n");
    double sum = 0.0, least = 1e9;
    int pairs = 0;
    for (size_t p = 0; p < distance.size(); p++) {
        // Six pairs per printed line.
        printf("  %2zu-%-2zu %5.2f%s", p, p + 1, distance[p], p % 6 == 5 ? "\n" : "");
        // The summary counts only pairs p to p + 1 with p from 8 to 25.
        if (p >= 8 && p + 1 < 27) {
            sum += distance[p];
            least = std::min(least, distance[p]);
            pairs++;
        }
    }
    if (pairs) printf("\n  patterns 8 to 26: mean %.2f dB, least %.2f dB\n", sum / pairs, least);

    music::Loudness loud;
    if (music::measureLoudness(audio, loud))
        printf("\nintegrated loudness %.2f LUFS, true peak %.2f dBTP, sample peak %.2f dBFS\n",
               loud.integratedLufs, loud.truePeakDbfs, loud.samplePeakDbfs);

    if (trace >= 0) {
        printf("\nframes of pattern %d: time, then level and count per band\n", trace);
        for (const music::DetectorFrame& f : frames) {
            if ((int)(f.seconds / music::patternSeconds) != trace) continue;
            // The position within the pattern, scaled to 0 up to 16.
            double beat = fmod(f.seconds / music::patternSeconds, 1.0) * 16.0;
            printf("%8.3f s beat %5.2f |", f.seconds, beat);
            for (int b = 0; b < BAND_COUNT; b++)
                printf(" %5.2f %3d", f.level[b], f.count[b]);
            printf("\n");
        }
    }
    // Without a --to above --from, the image runs to a limit derived from the track length.
    if (png) drawPng(png, mono, audio.rate, frames, fromP, toP > fromP ? toP : seconds / 4.8);
    return 0;
}
