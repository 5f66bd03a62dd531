/*
 * Reduces each recorded frame to its mean luma and bright fraction, then turns that sequence into
 * a Report. analyse makes separate passes for near-black runs, for flashes built from the
 * extreme-to-extreme changes found by lumaChanges, for per-section means and for the brightest
 * frame in the text window, all in music time start + i / fps. printReport formats the Report
 * against the same Limits, and the Report's ok methods give the pass or fail that viewcheck's main
 * uses.
 */
#include "viewing.h"

#include <algorithm>
#include <cmath>

namespace viewing {

FrameMeasure measureFrame(const unsigned char* pixels, int width, int height, int components,
                          double brightLuma) {
    FrameMeasure m;
    const size_t n = (size_t)width * (size_t)height;
    // An empty picture, or one with fewer than three components, gives zero luma and zero bright
    // fraction without reading pixels.
    if (n == 0 || components < 3) return m;
    double sum = 0.0;
    size_t bright = 0;
    for (size_t i = 0; i < n; i++) {
        // Pixels are `components` bytes apart and only the first three are read, so RGBA input
        // works too; the weights sum to 1, so white gives 255.
        const unsigned char* p = pixels + i * components;
        double y = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        sum += y;
        bright += y >= brightLuma;
    }
    m.luma = sum / (double)n;
    m.brightFraction = (double)bright / (double)n;
    return m;
}

bool Report::darkOk(const Limits& l) const {
    // Both the total near-black time and the longest run inside the counted window must be within
    // their limits.
    return darkSeconds <= l.maxDarkSeconds && longestDarkInside.length() <= l.maxDarkStretch;
}

namespace {

// The changes of the mean luma that count towards flashes: a change is complete when the
// mean has moved by `step` from the last extreme in the direction opposite to the change
// before. A slow fade makes one change, not many; noise below the step makes none.
std::vector<int> lumaChanges(const std::vector<FrameMeasure>& frames, double step) {
    std::vector<int> at;
    if (frames.empty()) return at;
    int dir = 0; // +1 after a rise, -1 after a fall, 0 before the first change
    double lo = frames[0].luma, hi = frames[0].luma;
    for (size_t i = 1; i < frames.size(); i++) {
        double y = frames[i].luma;
        // Unless falling, the running peak is tracked and a drop of `step` below it completes a
        // fall; the continue keeps that frame from also counting as a rise. With step 25 and lumas
        // 10, 40, 30, 5, changes land at frames 1 and 3, one flash.
        if (dir != -1) {
            hi = std::max(hi, y);
            if (hi - y >= step) {
                at.push_back((int)i);
                dir = -1;
                lo = y;
                continue;
            }
        }
        if (dir != 1) {
            lo = std::min(lo, y);
            if (y - lo >= step) {
                at.push_back((int)i);
                dir = 1;
                hi = y;
            }
        }
    }
    return at;
}

} // namespace

Report analyse(const std::vector<FrameMeasure>& frames, double fps, double start,
               const Limits& limits) {
    Report r;
    r.frames = (int)frames.size();
    r.fps = fps;
    r.from = start;
    r.to = start + frames.size() / fps;
    const double dt = 1.0 / fps;
    auto timeOf = [&](size_t i) { return start + (double)i / fps; };

    // Near-black runs.
    for (size_t i = 0; i < frames.size();) {
        if (frames[i].luma >= limits.darkLuma) {
            i++;
            continue;
        }
        size_t j = i;
        // j stops at the first frame that is not near black, or at the end, so a run reaching the
        // last frame ends at r.to.
        while (j < frames.size() && frames[j].luma < limits.darkLuma)
            j++;
        Stretch s{timeOf(i), timeOf(j)};
        r.dark.push_back(s);
        r.darkSeconds += (double)(j - i) * dt;
        // The run is clipped to darkFrom..darkTo; a run wholly outside gets a zero or negative
        // length and never replaces the longest.
        Stretch inside{std::max(s.from, limits.darkFrom), std::min(s.to, limits.darkTo)};
        if (inside.length() > r.longestDarkInside.length()) r.longestDarkInside = inside;
        i = j;
    }

    // Flashes in every one-second window that starts on a frame.
    std::vector<int> changes = lumaChanges(frames, limits.flashStep);
    for (int c : changes)
        r.changes.push_back(timeOf((size_t)c));
    // The window is fps rounded to whole frames, 30 for 29.97. first and last only move forward:
    // first is the first change at or after frame i, last the first at or after i + window.
    const size_t window = (size_t)std::llround(fps);
    size_t first = 0, last = 0;
    for (size_t i = 0; i < frames.size(); i++) {
        while (first < changes.size() && (size_t)changes[first] < i)
            first++;
        last = std::max(last, first);
        while (last < changes.size() && (size_t)changes[last] < i + window)
            last++;
        // Two opposite changes make one flash, rounded down: seven changes in the window count as
        // three flashes.
        int flashes = (int)(last - first) / 2;
        if (flashes > r.mostFlashes) {
            r.mostFlashes = flashes;
            r.mostFlashesAt = timeOf(i);
        }
        if (flashes > limits.flashesPerSecond) {
            r.strobeWindows++;
            int second = (int)std::floor(timeOf(i));
            // Window starts rise in time, so comparing with the last entry keeps each second once.
            if (r.strobeSeconds.empty() || r.strobeSeconds.back() != second)
                r.strobeSeconds.push_back(second);
        }
    }

    // The show's sections.
    const double p = patternSeconds;
    // With 4.8 s patterns the sections are 0-38.4, 38.4-86.4, 86.4-129.6 s and from 129.6 s on;
    // 1e9 leaves the last open-ended. A section without frames keeps mean 0 and is not printed.
    r.sections = {{"opening", 0.0, 8 * p},
                  {"middle", 8 * p, 18 * p},
                  {"tiles", 18 * p, 27 * p},
                  {"closing", 27 * p, 1e9}};
    for (Section& s : r.sections) {
        double sum = 0.0;
        for (size_t i = 0; i < frames.size(); i++) {
            double t = timeOf(i);
            if (t < s.from || t >= s.to) continue;
            sum += frames[i].luma;
            s.frames++;
        }
        if (s.frames) s.mean = sum / s.frames;
    }

    for (size_t i = 0; i < frames.size(); i++) {
        double t = timeOf(i);
        // By default the text window runs from 9.6 s up to 28.8 s; worstBrightAt stays 0 when no
        // frame there has a bright pixel.
        if (t < limits.textFrom || t >= limits.textTo) continue;
        r.textFrames++;
        if (frames[i].brightFraction > r.worstBright) {
            r.worstBright = frames[i].brightFraction;
            r.worstBrightAt = t;
        }
    }
    return r;
}

void printReport(std::FILE* out, const Report& r, const Limits& l) {
    auto verdict = [](bool ok) { return ok ? "ok" : "FAILS"; };
    fprintf(out, "frames %d at %.3g fps, %.2f s to %.2f s\n", r.frames, r.fps, r.from, r.to);
    // This verdict covers only the total; the longest stretch inside the window gets its own
    // verdict below.
    fprintf(out, "near black (mean luma < %g): %.2f s in all (limit %g s)  %s\n", l.darkLuma,
            r.darkSeconds, l.maxDarkSeconds, verdict(r.darkSeconds <= l.maxDarkSeconds));
    // The long runs one by one; the blinks of a few frames only counted.
    int blinks = 0;
    double blinkSeconds = 0.0;
    for (const Stretch& s : r.dark) {
        if (s.length() >= 0.5) {
            fprintf(out, "  dark %.2f - %.2f s (%.2f s)\n", s.from, s.to, s.length());
        } else {
            blinks++;
            blinkSeconds += s.length();
        }
    }
    if (blinks) fprintf(out, "  and %d shorter runs, %.2f s in all\n", blinks, blinkSeconds);
    fprintf(out, "longest dark stretch between %.1f and %.1f s: %.2f s", l.darkFrom, l.darkTo,
            r.longestDarkInside.length());
    if (r.longestDarkInside.length() > 0.0) fprintf(out, " at %.2f s", r.longestDarkInside.from);
    fprintf(out, " (limit %g s)  %s\n", l.maxDarkStretch,
            verdict(r.longestDarkInside.length() <= l.maxDarkStretch));
    fprintf(out, "flashes (opposite changes of %g levels): %zu changes; most in one second %d",
            l.flashStep, r.changes.size(), r.mostFlashes);
    if (r.mostFlashes > 0) fprintf(out, " at %.2f s", r.mostFlashesAt);
    fprintf(out, "\nseconds with more than %d flashes: %zu (%d windows)", l.flashesPerSecond,
            r.strobeSeconds.size(), r.strobeWindows);
    for (int s : r.strobeSeconds)
        fprintf(out, " %d", s);
    fprintf(out, "  %s\n", verdict(r.flashOk()));
    fprintf(out, "section means:");
    for (const Section& s : r.sections)
        if (s.frames) fprintf(out, " %s %.1f", s.name, s.mean);
    fprintf(out, "\n");
    // The bright fraction prints as a percentage: 0.015 shows as 1.50% against the default limit
    // of 2%.
    if (r.textFrames)
        fprintf(out,
                "logo and credits (%.1f - %.1f s): at most %.2f%% of the picture at %g or "
                "above, at %.2f s (limit %g%%)  %s\n",
                l.textFrom, l.textTo, 100.0 * r.worstBright, l.brightLuma, r.worstBrightAt,
                100.0 * l.maxBrightFraction, verdict(r.brightOk(l)));
}

} // namespace viewing
