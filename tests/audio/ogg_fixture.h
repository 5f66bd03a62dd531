// Small Ogg Vorbis files for the sound tests, encoded on first use and kept in the build
// directory (the same bytes every time, so concurrent test processes may share them).
#pragma once

#include <atomic>
#include <string>

// A stereo 44100 Hz sine of `frequency` Hz and peak `amplitude` on both channels, lasting
// `seconds`. Returns the file's path.
std::string testToneOgg(double seconds, double frequency, float amplitude);

// One link of a chained stream: the same sine on every channel not made silent.
struct OggLink {
    int channels;
    int rate;
    double seconds;
    double frequency;
    float amplitude;
    long headerRate;             // non-zero: the rate written into the header instead of `rate`
    unsigned silentChannels = 0; // bit c set: channel c is silence
};

// The links encoded one after another as one chained Ogg stream; "" when the encoder
// refuses a link.
std::string encodeOgg(const OggLink* links, int count);
// Writes bytes to the build directory under `name`; returns the path ("" on failure).
std::string testOggFile(const std::string& name, const std::string& bytes);

// The music's end as a host hears of it: the stream callback raises musicEnds (on the
// audio thread) at the end of the music, and touches nothing else.
extern std::atomic<int> musicEnds;
int countMusicEnd(void* stream, void* data, int length, int user);
