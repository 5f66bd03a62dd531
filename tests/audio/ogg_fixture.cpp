#include "ogg_fixture.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/test_paths.h"
#include "vorbis_writer.h"

namespace {

// Encoded by the music generator's own writer, at a low quality.
bool encode(const std::string& path, double seconds, double frequency, float amplitude) {
    music::Stereo tone = music::makeStereo((int64_t)(seconds * 44100.0));
    for (size_t i = 0; i < tone.l.size(); i++) {
        double phase = 2.0 * M_PI * frequency * (double)i / 44100.0;
        tone.l[i] = tone.r[i] = amplitude * (float)sin(phase);
    }
    return music::writeOggVorbis(path, tone, 0.3f);
}

} // namespace

std::string testToneOgg(double seconds, double frequency, float amplitude) {
    mkdir(buildPath("test_audio").c_str(), 0755);
    char name[128];
    snprintf(name, sizeof name, "test_audio/tone_%gs_%gHz_%g.ogg", seconds, frequency, amplitude);
    std::string path = buildPath(name);
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && st.st_size > 0) return path;
    // Encode under a private name and rename, so a reader never sees half a file.
    std::string temp = path + "." + std::to_string(getpid());
    if (!encode(temp, seconds, frequency, amplitude)) return "";
    rename(temp.c_str(), path.c_str());
    return path;
}
