// What the stream and the reader share about Ogg Vorbis data held in memory: the
// libvorbisfile callbacks that read it, and the fold of a link's channels to stereo, so
// that the music analysed and recorded is the music heard.
#pragma once

#include <vorbis/vorbisfile.h>

struct VorbisMemory {
    const unsigned char* data;
    long long length;
    long long pos;
};

// Opens `vorbis` over `memory` (set to the data, at position 0). As ov_open_callbacks.
int brixVorbisOpenMemory(VorbisMemory* memory, const void* data, long long length,
                         OggVorbis_File* vorbis);

// Interleaved stereo of `frames` frames of a link's `channels` planar channels.
void brixMixToStereo(float** pcm, int channels, long frames, float* out);
