/*
 * Encodes a finished stereo bus as Ogg Vorbis or as 16-bit PCM WAV. The Vorbis path follows the
 * libvorbis order: the three header packets are flushed onto their own pages, then samples go in
 * by chunks. Each ready block is analysed and passed through the bitrate manager, and each packet
 * that comes out is paged and written. Encoder and stream state are cleared on success and on
 * failure alike.
 */
#include "vorbis_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace music {

namespace {

const int oggSerial = 0x50020200;

// A page counts as written only if both its header and its body went out whole.
bool writePage(FILE* f, const ogg_page& pg) {
    return fwrite(pg.header, 1, pg.header_len, f) == (size_t)pg.header_len &&
           fwrite(pg.body, 1, pg.body_len, f) == (size_t)pg.body_len;
}

} // namespace

bool writeOggVorbis(const std::string& path, const Stereo& audio, float quality) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "musicgen: cannot write %s\n", path.c_str());
        return false;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, sampleRate, quality) != 0) {
        fprintf(stderr, "musicgen: vorbis encoder refused its settings\n");
        fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", "piisi");
    vorbis_comment_add_tag(&vc, "ARTIST", "SORVEN 02");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, oggSerial);

    bool ok = true;
    ogg_packet hdr, hdrComm, hdrCode;
    vorbis_analysis_headerout(&vd, &vc, &hdr, &hdrComm, &hdrCode);
    ogg_stream_packetin(&os, &hdr);
    ogg_stream_packetin(&os, &hdrComm);
    ogg_stream_packetin(&os, &hdrCode);
    ogg_page pg;
    // The headers get pages of their own so audio starts on a fresh page.
    while (ok && ogg_stream_flush(&os, &pg))
        ok = writePage(f, pg);

    const size_t total = audio.l.size();
    const size_t chunk = 1024;
    size_t pos = 0;
    bool eos = false;
    // Each pass feeds up to 1024 frames; once all are in, a pass with n == 0 tells the encoder the
    // input has ended, so it emits its last blocks.
    while (ok && !eos) {
        size_t n = std::min(chunk, total - pos);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, (int)n);
            // audio.r is read over the same range as audio.l, so it must be at least as long.
            memcpy(buf[0], &audio.l[pos], n * sizeof(float));
            memcpy(buf[1], &audio.r[pos], n * sizeof(float));
            vorbis_analysis_wrote(&vd, (int)n);
            pos += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ok && ogg_stream_pageout(&os, &pg)) {
                    ok = writePage(f, pg);
                    if (ogg_page_eos(&pg)) eos = true;
                }
            }
        }
        // Without this, a last pass that saw no end-of-stream page would signal the end of input a
        // second time.
        if (n == 0 && !eos) eos = true; // encoder drained without an explicit end page
    }

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    if (fclose(f) != 0) ok = false;
    if (!ok) fprintf(stderr, "musicgen: write to %s failed\n", path.c_str());
    return ok;
}

bool writeWav(const std::string& path, const Stereo& audio) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) { fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { fwrite(&v, 2, 1, f); };
    uint32_t frames = (uint32_t)audio.l.size();
    fwrite("RIFF", 1, 4, f);
    // The RIFF size is the 36 header bytes after this field plus the data; 44100 frames give
    // 176400 data bytes and 176436 here.
    u32(36 + frames * 4);
    fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(2);
    u32(sampleRate);
    u32(sampleRate * 4);
    u16(4);
    u16(16);
    fwrite("data", 1, 4, f);
    u32(frames * 4);
    for (uint32_t i = 0; i < frames; i++) {
        for (float v : {audio.l[i], audio.r[i]}) {
            // Samples are clamped before scaling so loud ones clip instead of wrapping: 1.0
            // becomes 32767 and -1.0 becomes -32767.
            float c = std::max(-1.0f, std::min(1.0f, v));
            u16((uint16_t)(int16_t)lrintf(c * 32767.0f));
        }
    }
    return fclose(f) == 0;
}

} // namespace music
