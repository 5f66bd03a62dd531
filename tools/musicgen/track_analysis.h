// Listens to a finished track the way the show does: decodes it, runs the shared
// spectrum and beat detector frame by frame, and summarises each pattern. Used by the
// analysis tool and by the tests.
#pragma once

#include "audio/spectrum.h"

#include <string>
#include <vector>

namespace music {

struct DecodedAudio {
    int rate = 0;
    int channels = 0;
    std::vector<float> left, right;
};
// Decodes an Ogg Vorbis file completely; false if it cannot be opened or read.
bool decodeOgg(const std::string& path, DecodedAudio& out);

// (left + right) / 2, the signal the show analyses.
std::vector<float> monoMix(const DecodedAudio& audio);

struct DetectorFrame {
    double seconds; // heard position
    float level[BAND_COUNT];
    int count[BAND_COUNT];
};
// Runs the detector at `fps` frames per second, the first frame at `offsetSeconds`, each
// frame on the 1024 samples ending at the heard position, from the start-up state of the
// show (counts 0, all bands held).
std::vector<DetectorFrame> runDetector(const std::vector<float>& mono, int rate, double fps,
                                       double offsetSeconds);

struct PatternStats {
    int beats[BAND_COUNT]; // beats counted during the pattern
    float minLevel[BAND_COUNT], maxLevel[BAND_COUNT];
    int countAtEnd[BAND_COUNT];
};
constexpr double patternSeconds = 4.8;
std::vector<PatternStats> summarisePatterns(const std::vector<DetectorFrame>& frames);

// The middle scene the show would pick from the band-2 count, and how long each choice
// lasts without interruption between patterns 8 and 27.
struct SceneRun {
    int scene; // (count / 40) mod 4
    double fromPattern, toPattern;
};
std::vector<SceneRun> middleSceneRuns(const std::vector<DetectorFrame>& frames);

struct Loudness {
    double integratedLufs;
    double truePeakDbfs; // the louder channel
    double samplePeakDbfs;
};
bool measureLoudness(const DecodedAudio& audio, Loudness& out);

// Loudness of each whole pattern in LUFS (-inf for silence): the arc of the arrangement.
std::vector<double> patternLoudness(const DecodedAudio& audio);

// How clearly each pattern differs from the next: for every 16th step of both patterns,
// the spectrum of the 1024 samples around the step's middle, summed into 24 log-spaced
// bands from 43 Hz to 22 kHz, in dB (floor -60); the result for pattern p is the RMS of
// the dB differences between pattern p and p + 1 at the same steps. A pattern that
// repeats the one before gives about 0; a new chord, melody or drum part gives several dB.
std::vector<double> adjacentPatternDistances(const std::vector<float>& mono, int rate);

} // namespace music
