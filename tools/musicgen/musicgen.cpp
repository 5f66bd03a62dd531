// musicgen: composes, renders and encodes the show's music.
//   musicgen <out.ogg> [--wav <out.wav>] [--solo <instrument>]
#include "mix.h"
#include "score.h"
#include "vorbis_writer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Parses the output paths and an optional solo instrument, composes the score, renders it through
// the mixer and writes a WAV file, an Ogg Vorbis file or both. Solo names are matched by position
// in instrumentNames, so its order must follow the instrument numbering.
const char* const instrumentNames[music::instrumentCount] = {
    "kick", "clap", "snare", "hat",   "openhat", "crash", "bass",
    "pad",  "lead", "arp",   "sweep", "shaker",  "air"};

int usage() {
    fprintf(stderr, "usage: musicgen <out.ogg> [--wav <out.wav>] [--solo <instrument>]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string out, wav;
    music::MixOptions opt;
    for (int i = 1; i < argc; i++) {
        // --wav and --solo take the next argument; given last, they fall through to the dash check
        // and print usage.
        if (!strcmp(argv[i], "--wav") && i + 1 < argc) {
            wav = argv[++i];
        } else if (!strcmp(argv[i], "--solo") && i + 1 < argc) {
            const char* name = argv[++i];
            for (int k = 0; k < music::instrumentCount; k++)
                if (!strcmp(name, instrumentNames[k])) opt.solo = k;
            // An unknown name leaves solo at -1 and stops with usage.
            if (opt.solo < 0) return usage();
        } else if (argv[i][0] == '-' || !out.empty()) {
            return usage();
        } else {
            out = argv[i];
        }
    }
    // Either output on its own is enough.
    if (out.empty() && wav.empty()) return usage();

    music::Score score = music::composeScore();
    // With a solo, the mixer returns that one ducked bus, with no master gain, limiter or fade.
    music::Stereo audio = music::renderTrack(score, opt);
    if (!wav.empty() && !music::writeWav(wav, audio)) {
        fprintf(stderr, "musicgen: cannot write %s\n", wav.c_str());
        return 1;
    }
    // This branch prints no message of its own on failure.
    if (!out.empty() && !music::writeOggVorbis(out, audio, 0.6f)) return 1;
    return 0;
}
