/*
 * Builds sine-tone Ogg Vorbis streams with libvorbis and stores them in the build directory for
 * the sound tests. encodeOgg encodes each link in turn with serial 1, 2 and so on, appending its
 * pages to one string. testOggFile writes those bytes under a temporary name and then renames the
 * file. testToneOgg reuses an existing non-empty file of the same name before encoding again.
 * countMusicEnd counts only callbacks whose data is null, and always returns 1.
 */
#include "ogg_fixture.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/test_paths.h"

namespace {

// Appends the stream's complete pages (all of them when flushing); true after the last.
bool writePages(ogg_stream_state* os, std::string& out, bool flush) {
    ogg_page page;
    bool last = false;
    // Flushing also emits a partly filled page; pageout returns full pages only.
    while (flush ? ogg_stream_flush(os, &page) : ogg_stream_pageout(os, &page)) {
        out.append((const char*)page.header, (size_t)page.header_len);
        out.append((const char*)page.body, (size_t)page.body_len);
        if (ogg_page_eos(&page)) last = true;
    }
    return last;
}

bool encodeLink(const OggLink& link, int serial, std::string& out) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    // If the encoder rejects the channel count or rate, it returns false before anything of this
    // link is appended.
    if (vorbis_encode_init_vbr(&vi, link.channels, link.rate, 0.3f) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    // A rate the encoder would not take is written into the identification header
    // afterwards (bytes 12 to 15, little-endian).
    std::string id((const char*)header.packet, (size_t)header.bytes);
    if (link.headerRate) {
        for (int k = 0; k < 4; k++)
            id[12 + k] = (char)((link.headerRate >> (8 * k)) & 0xff);
        // The header now points into the local copy `id`, which stays alive until the packet is
        // submitted below.
        header.packet = (unsigned char*)&id[0];
    }
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Flushed so the header packets finish their pages before any audio packet is added.
    writePages(&os, out, true);

    const long total = (long)(link.seconds * link.rate);
    const int chunk = 4096;
    long done = 0;
    bool eos = false;
    while (!eos) {
        // For 0.5 s at 44100 (22050 frames), this gives five chunks of 4096, then 1570, then 0
        // frames.
        long n = total - done < chunk ? total - done : chunk;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, chunk);
            for (long i = 0; i < n; i++) {
                double phase = 2.0 * M_PI * link.frequency * (double)(done + i) / link.rate;
                for (int c = 0; c < link.channels; c++)
                    buffer[c][i] =
                        (link.silentChannels >> c) & 1u ? 0.0f : link.amplitude * (float)sin(phase);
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
                // The loop ends only once the page with the end-of-stream flag appears, which
                // follows the zero-length write.
                if (writePages(&os, out, false)) eos = true;
            }
        }
    }
    // Flushes whatever remains after the end-of-stream page.
    writePages(&os, out, true);

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    fwrite(bytes.data(), 1, bytes.size(), f);
    return fclose(f) == 0;
}

} // namespace

std::string encodeOgg(const OggLink* links, int count) {
    std::string out;
    for (int i = 0; i < count; i++)
        if (!encodeLink(links[i], i + 1, out)) return "";
    return out;
}

std::string testOggFile(const std::string& name, const std::string& bytes) {
    mkdir(buildPath("test_audio").c_str(), 0755);
    std::string path = buildPath("test_audio/" + name);
    // Written under a private name and renamed, so a reader never sees half a file.
    std::string temp = path + "." + std::to_string(getpid());
    // An empty string, which is what a failed encode returns, writes nothing and yields "".
    if (bytes.empty() || !writeFile(temp, bytes)) return "";
    rename(temp.c_str(), path.c_str());
    return path;
}

std::string testToneOgg(double seconds, double frequency, float amplitude) {
    mkdir(buildPath("test_audio").c_str(), 0755);
    char name[128];
    snprintf(name, sizeof name, "tone_%gs_%gHz_%g.ogg", seconds, frequency, amplitude);
    std::string path = buildPath(std::string("test_audio/") + name);
    struct stat st;
    // The name is built from all three parameters, so an existing non-empty file with this name is
    // reused.
    if (stat(path.c_str(), &st) == 0 && st.st_size > 0) return path;
    OggLink link = {2, 44100, seconds, frequency, amplitude, 0};
    return testOggFile(name, encodeOgg(&link, 1));
}

std::atomic<int> musicEnds{0};

int countMusicEnd(void*, void* data, int, int) {
    if (data == nullptr) musicEnds++;
    return 1;
}
