// Judges a recording of the show the way a viewer sees it, from the mean luma of every
// frame: how long the picture is near black, where it flashes faster than photosensitive
// viewers can bear, how bright each section is, and how much of the picture is blown out
// where text must be read.
#pragma once

#include <cstdio>
#include <vector>

namespace viewing {

constexpr double patternSeconds = 4.8;

// Mean luma (0-255, Rec. 601 weights, full range) and the fraction of pixels whose luma
// is at or above `brightLuma`.
struct FrameMeasure {
    double luma = 0.0;
    double brightFraction = 0.0;
};
FrameMeasure measureFrame(const unsigned char* pixels, int width, int height, int components,
                          double brightLuma);

struct Limits {
    double darkLuma = 8.0;    // a frame below this mean is near black
    double flashStep = 25.0;  // a change of the mean by this much or more is half a flash
    int flashesPerSecond = 3; // more than this in any one-second window is a strobe
    double brightLuma = 250.0;
    // Dark stretches count only between these music times (seconds): the start fades
    // in and the end backs into the fog on purpose.
    double darkFrom = 10.0, darkTo = 29.5 * patternSeconds;
    double maxDarkSeconds = 15.0;
    double maxDarkStretch = 1.0;
    // Where the logo and the credits must stay readable (patterns 2 to 6).
    double textFrom = 2.0 * patternSeconds, textTo = 6.0 * patternSeconds;
    double maxBrightFraction = 0.02;
};

struct Stretch {
    double from = 0.0, to = 0.0; // seconds of music, `to` just after the last frame
    double length() const { return to - from; }
};

struct Section {
    const char* name;
    double from, to; // seconds
    int frames = 0;
    double mean = 0.0;
};

struct Report {
    int frames = 0;
    double fps = 0.0;
    double from = 0.0, to = 0.0;
    double darkSeconds = 0.0;
    std::vector<Stretch> dark;   // every near-black run
    Stretch longestDarkInside;   // the longest part of a run inside darkFrom..darkTo
    std::vector<double> changes; // times of the mean-luma changes that make up flashes
    int strobeWindows = 0;       // one-second windows (one per frame) over the limit
    int mostFlashes = 0;         // the most flashes in any one-second window
    double mostFlashesAt = 0.0;
    std::vector<int> strobeSeconds; // whole seconds where a strobe window starts
    std::vector<Section> sections;
    int textFrames = 0;
    double worstBright = 0.0; // the largest bright fraction in the text stretch
    double worstBrightAt = 0.0;

    bool darkOk(const Limits& l) const;
    bool flashOk() const { return strobeWindows == 0; }
    bool brightOk(const Limits& l) const { return worstBright <= l.maxBrightFraction; }
};

// Frame i is at music time start + i / fps.
Report analyse(const std::vector<FrameMeasure>& frames, double fps, double start,
               const Limits& limits);

void printReport(std::FILE* out, const Report& report, const Limits& limits);

} // namespace viewing
