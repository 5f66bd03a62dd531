// The composition: every note of the track as a list of timed events on a 16th-note grid.
// A pattern is 16 beats = 64 steps; at 200 beats per minute a step lasts 75 ms.
#pragma once

#include <utility>
#include <vector>

namespace music {

constexpr double beatsPerMinute = 200.0;
constexpr int stepsPerBeat = 4;
constexpr int stepsPerBar = 16;
constexpr int stepsPerPattern = 64;
constexpr double secondsPerStep = 60.0 / beatsPerMinute / stepsPerBeat;
// The track ends here, just after the last reverb tail has died away.
constexpr double trackPatterns = 31.5;

enum Instrument {
    instKick,
    instClap,
    instSnare,
    instHatClosed,
    instHatOpen,
    instCrash,
    instBass,
    instPad,
    instLead,
    instArp,
    instSweep,
    instShaker,
    instAir,
    instOrgan,
    instrumentCount
};

struct Event {
    Instrument inst;
    double step;   // start on the 16th grid, from the start of the track
    double length; // held length in steps (pitched voices and sweeps)
    int note;      // midi note (pitched voices)
    float vel;     // 0..1
    float bright;  // timbre opening 0..1; sweeps: start frequency in Hz
    float pan;     // -1..1; sweeps: end frequency in Hz
    float tone;    // snare brightness 0..1
};

struct Score {
    std::vector<Event> events;
    // Master gain as (pattern, gain) points, linearly interpolated, 0 after the last.
    std::vector<std::pair<double, float>> fade;
};

Score composeScore();

inline double stepToSeconds(double step) {
    return step * secondsPerStep;
}

} // namespace music
