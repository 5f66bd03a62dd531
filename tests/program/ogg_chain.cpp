// Writes a chained Ogg stream whose links change the channel count and the rate: two
// seconds of stereo at 44100 Hz, then two of mono at 22050 Hz.
#include <cstdio>
#include <string>

#include "audio/ogg_fixture.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: ogg_chain OUTPUT\n");
        return 2;
    }
    const OggLink links[] = {{2, 44100, 2.0, 440.0, 0.5f, 0}, {1, 22050, 2.0, 660.0, 0.5f, 0}};
    std::string bytes = encodeOgg(links, 2);
    FILE* f = fopen(argv[1], "wb");
    if (bytes.empty() || !f) return 1;
    fwrite(bytes.data(), 1, bytes.size(), f);
    return fclose(f) == 0 ? 0 : 1;
}
