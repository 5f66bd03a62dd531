// Small Ogg Vorbis files for the sound tests, encoded on first use and kept in the build
// directory (the same bytes every time, so concurrent test processes may share them).
#pragma once

#include <string>

// A stereo 44100 Hz sine of `frequency` Hz and peak `amplitude` on both channels, lasting
// `seconds`. Returns the file's path.
std::string testToneOgg(double seconds, double frequency, float amplitude);
