// The music decoded on demand for analysis and recording. Requests move forward almost
// always (analysis ticks, recorded frames), so the reader decodes on from where it is and
// keeps the last few thousand mono frames; a request behind that or far ahead seeks.
#include "audio/reader.h"

#include <vorbis/vorbisfile.h>

#include <cstring>
#include <vector>

#include "audio/spectrum.h"
#include "audio/stream.h"
#include "audio/vorbis_memory.h"

namespace {

enum {
    HISTORY_FRAMES = 16384, // mono frames kept behind the decode position
    HISTORY_KEEP = 4096,    // kept when the history is full and moves on
    // Further ahead than this a seek is cheaper than decoding the frames in between.
    SEEK_AHEAD_FRAMES = SOUND_RATE,
    DECODE_CHUNK = 4096 // frames decoded at once
};

} // namespace

struct MusicReader {
    VorbisMemory file;
    OggVorbis_File vorbis;
    int channels;
    long long length;
    long long decodePos; // stream frame of the next decoded frame
    // Mono frames [monoStart, decodePos) of the music, the newest HISTORY_FRAMES at most.
    long long monoStart;
    std::vector<float> mono;
};

namespace {

void seekTo(MusicReader* r, long long frame) {
    if (frame < 0) frame = 0;
    if (frame > r->length) frame = r->length;
    if (frame < r->length) ov_pcm_seek(&r->vorbis, frame);
    r->decodePos = frame;
    r->monoStart = frame;
    r->mono.clear();
}

// Decodes at most `frames` frames at decodePos into the history and, when given, into
// interleaved stereo. Returns the frames decoded: 0 at the end of the music (or at data
// that no longer decodes, which ends it the same way).
int decodeSome(MusicReader* r, int frames, float* stereo) {
    if (r->decodePos >= r->length) return 0;
    if (frames > DECODE_CHUNK) frames = DECODE_CHUNK;
    float** pcm;
    int section;
    long n;
    do {
        n = ov_read_float(&r->vorbis, &pcm, frames, &section);
        // libvorbisfile stops at the end of each link of a chain; a seek to the frame
        // after it decodes on into the next.
        if (n == 0 && ov_pcm_seek(&r->vorbis, r->decodePos) == 0)
            n = ov_read_float(&r->vorbis, &pcm, frames, &section);
    } while (n == OV_HOLE);
    if (n <= 0) {
        r->length = r->decodePos;
        return 0;
    }
    // Each link of a chained stream has its own channel count; folded as the stream
    // folds it for the device, so the analysis hears what the viewer hears.
    const vorbis_info* info = ov_info(&r->vorbis, section);
    float scratch[2 * DECODE_CHUNK];
    float* out = stereo ? stereo : scratch;
    brixMixToStereo(pcm, info ? info->channels : 1, n, out);
    if ((long long)r->mono.size() + n > HISTORY_FRAMES) {
        size_t keep = r->mono.size() < (size_t)HISTORY_KEEP ? r->mono.size() : (size_t)HISTORY_KEEP;
        size_t drop = r->mono.size() - keep;
        r->mono.erase(r->mono.begin(), r->mono.begin() + (long)drop);
        r->monoStart += (long long)drop;
    }
    for (long i = 0; i < n; i++)
        r->mono.push_back(0.5f * (out[2 * i] + out[2 * i + 1]));
    r->decodePos += n;
    return (int)n;
}

} // namespace

MusicReader* brixReaderOpen(const void* data, int length) {
    if (!data || length <= 0) return nullptr;
    MusicReader* r = new MusicReader();
    if (brixVorbisOpenMemory(&r->file, data, length, &r->vorbis) != 0) {
        delete r;
        return nullptr;
    }
    // Every link at the analysis rate (the bands are defined on 44100 Hz bins).
    bool rateOk = true;
    for (int i = 0; i < (int)ov_streams(&r->vorbis); i++) {
        const vorbis_info* link = ov_info(&r->vorbis, i);
        if (!link || link->channels < 1 || link->rate != SOUND_RATE) rateOk = false;
    }
    const vorbis_info* info = ov_info(&r->vorbis, 0);
    r->channels = info ? info->channels : 0;
    r->length = ov_pcm_total(&r->vorbis, -1);
    // After scanning a chain, the decoder may stand in a later link than the first.
    if (!rateOk || r->channels < 1 || r->length < 0 || ov_pcm_seek(&r->vorbis, 0) != 0) {
        ov_clear(&r->vorbis);
        delete r;
        return nullptr;
    }
    r->mono.reserve(HISTORY_FRAMES);
    r->decodePos = 0;
    r->monoStart = 0;
    return r;
}

void brixReaderClose(MusicReader* r) {
    if (!r) return;
    ov_clear(&r->vorbis);
    delete r;
}

long long brixReaderLength(const MusicReader* r) {
    return r->length;
}

void brixReaderRead(MusicReader* r, long long from, float* stereo, int frames) {
    int done = 0;
    if (from < 0) {
        int silent = from + frames < 0 ? frames : (int)-from;
        memset(stereo, 0, sizeof(float) * 2 * (size_t)silent);
        done = silent;
    }
    long long at = from + done;
    if (done < frames && at < r->length && at != r->decodePos) seekTo(r, at);
    while (done < frames) {
        int n = decodeSome(r, frames - done, stereo + 2 * done);
        if (n == 0) break;
        done += n;
    }
    if (done < frames) memset(stereo + 2 * done, 0, sizeof(float) * 2 * (size_t)(frames - done));
}

void brixReaderSpectrumAt(MusicReader* r, long long end, float* bins) {
    long long first = end - SPECTRUM_WINDOW;
    long long need = end < r->length ? end : r->length; // decode up to here
    long long from = first < 0 ? 0 : first;             // and keep from here
    if (from < need) {
        if (from < r->monoStart || need - r->decodePos > SEEK_AHEAD_FRAMES) seekTo(r, from);
        while (r->decodePos < need) {
            if (decodeSome(r, (int)(need - r->decodePos), nullptr) == 0) break;
        }
    }
    float window[SPECTRUM_WINDOW];
    for (int i = 0; i < SPECTRUM_WINDOW; i++) {
        long long f = first + i;
        window[i] =
            f >= r->monoStart && f < r->decodePos ? r->mono[(size_t)(f - r->monoStart)] : 0.0f;
    }
    brixComputeSpectrum(window, bins);
}
