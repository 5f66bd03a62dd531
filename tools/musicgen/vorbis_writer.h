// Ogg Vorbis output. The stream serial number and all encoder settings are fixed, so
// the same samples always give the same file bytes.
#pragma once

#include "voices.h"

#include <string>

namespace music {

// Writes the stereo bus at 44100 Hz; returns false (after printing why) on failure.
bool writeOggVorbis(const std::string& path, const Stereo& audio, float quality);

// 16-bit PCM WAV, for listening to stems while developing.
bool writeWav(const std::string& path, const Stereo& audio);

} // namespace music
