#include "audio/vorbis_memory.h"

#include <cstdio>
#include <cstring>

namespace {

size_t memoryRead(void* out, size_t size, size_t count, void* source) {
    VorbisMemory* m = (VorbisMemory*)source;
    if (size == 0) return 0;
    long long left = m->length - m->pos;
    size_t n = count;
    if ((long long)(n * size) > left) n = (size_t)(left / (long long)size);
    memcpy(out, m->data + m->pos, n * size);
    m->pos += (long long)(n * size);
    return n;
}

int memorySeek(void* source, ogg_int64_t offset, int whence) {
    VorbisMemory* m = (VorbisMemory*)source;
    long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->length;
    long long pos = base + offset;
    if (pos < 0 || pos > m->length) return -1;
    m->pos = pos;
    return 0;
}

long memoryTell(void* source) {
    return (long)((VorbisMemory*)source)->pos;
}

} // namespace

int brixVorbisOpenMemory(VorbisMemory* memory, const void* data, long long length,
                         OggVorbis_File* vorbis) {
    *memory = VorbisMemory{(const unsigned char*)data, length, 0};
    ov_callbacks io = {memoryRead, memorySeek, nullptr, memoryTell};
    return ov_open_callbacks(memory, vorbis, nullptr, 0, io);
}

// Vorbis channel orders (front left, centre, front right, surrounds, LFE last) folded to
// stereo: the centre and the surrounds at -3 dB, the LFE dropped. More than eight
// channels have no defined order; even ones go left, odd ones right.
void brixMixToStereo(float** pcm, int channels, long frames, float* out) {
    static const float g = 0.70710678f;
    // Left and right weights per channel, for 3 to 8 channels.
    static const float weights[9][8][2] = {
        {},
        {},
        {},
        {{1, 0}, {g, g}, {0, 1}},
        {{1, 0}, {0, 1}, {g, 0}, {0, g}},
        {{1, 0}, {g, g}, {0, 1}, {g, 0}, {0, g}},
        {{1, 0}, {g, g}, {0, 1}, {g, 0}, {0, g}, {0, 0}},
        {{1, 0}, {g, g}, {0, 1}, {g, 0}, {0, g}, {g * g, g * g}, {0, 0}},
        {{1, 0}, {g, g}, {0, 1}, {g, 0}, {0, g}, {g, 0}, {0, g}, {0, 0}},
    };
    if (channels == 1) {
        for (long j = 0; j < frames; j++)
            out[2 * j] = out[2 * j + 1] = pcm[0][j];
        return;
    }
    if (channels == 2) {
        for (long j = 0; j < frames; j++) {
            out[2 * j] = pcm[0][j];
            out[2 * j + 1] = pcm[1][j];
        }
        return;
    }
    float w[256][2];
    float sumLeft = 0.0f, sumRight = 0.0f;
    for (int c = 0; c < channels; c++) {
        if (channels <= 8) {
            w[c][0] = weights[channels][c][0];
            w[c][1] = weights[channels][c][1];
        } else {
            w[c][0] = (c & 1) ? 0.0f : 1.0f;
            w[c][1] = (c & 1) ? 1.0f : 0.0f;
        }
        sumLeft += w[c][0];
        sumRight += w[c][1];
    }
    // Normalised so that a full-scale signal on every channel stays full scale.
    for (int c = 0; c < channels; c++) {
        w[c][0] /= sumLeft;
        w[c][1] /= sumRight;
    }
    for (long j = 0; j < frames; j++) {
        float l = 0.0f, r = 0.0f;
        for (int c = 0; c < channels; c++) {
            l += w[c][0] * pcm[c][j];
            r += w[c][1] * pcm[c][j];
        }
        out[2 * j] = l;
        out[2 * j + 1] = r;
    }
}
