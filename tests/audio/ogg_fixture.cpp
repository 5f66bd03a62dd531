#include "ogg_fixture.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/test_paths.h"

namespace {

// Writes the stream's complete pages (all of them when flushing); true after the last.
bool writePages(ogg_stream_state* os, FILE* f, bool flush) {
    ogg_page page;
    bool last = false;
    while (flush ? ogg_stream_flush(os, &page) : ogg_stream_pageout(os, &page)) {
        fwrite(page.header, 1, (size_t)page.header_len, f);
        fwrite(page.body, 1, (size_t)page.body_len, f);
        if (ogg_page_eos(&page)) last = true;
    }
    return last;
}

bool encode(const std::string& path, double seconds, double frequency, float amplitude) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, 2, 44100, 0.3f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    writePages(&os, f, true);

    const long total = (long)(seconds * 44100.0);
    const int chunk = 4096;
    long done = 0;
    bool eos = false;
    while (!eos) {
        long n = total - done < chunk ? total - done : chunk;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, chunk);
            for (long i = 0; i < n; i++) {
                double phase = 2.0 * M_PI * frequency * (double)(done + i) / 44100.0;
                buffer[0][i] = buffer[1][i] = amplitude * (float)sin(phase);
            }
            done += n;
        }
        vorbis_analysis_wrote(&vd, (int)n); // 0 marks the end of the input
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                if (writePages(&os, f, false)) eos = true;
            }
        }
    }
    writePages(&os, f, true);

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return fclose(f) == 0;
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
