// The recorder's output through libavformat and libavcodec, loaded on first use (libav.h).
// Every setting that could make two recordings differ is fixed: x264 on a fixed number of
// threads (its output depends on the thread count, not on timing), bit-exact muxing with
// no version strings or dates.
#include "record/encode.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "record/libav.h"
#include "audio/reader.h"

namespace {

enum { AUDIO_RATE = 44100, AAC_BIT_RATE = 192000, X264_THREADS = 2, OGG_BUFFER_SIZE = 16384 };

// x264's speed against size: "veryfast" keeps the encoder well behind the renderer.
const char* const x264Preset = "veryfast";

struct MemoryInput {
    const unsigned char* data;
    int64_t size;
    int64_t pos;
};

int memoryInputRead(void* opaque, uint8_t* buf, int size) {
    MemoryInput* m = (MemoryInput*)opaque;
    int64_t left = m->size - m->pos;
    if (left <= 0) return AVERROR_EOF;
    if (size > left) size = (int)left;
    memcpy(buf, m->data + m->pos, (size_t)size);
    m->pos += size;
    return size;
}

int64_t memoryInputSeek(void* opaque, int64_t offset, int whence) {
    MemoryInput* m = (MemoryInput*)opaque;
    if (whence & AVSEEK_SIZE) return m->size;
    int64_t base = (whence & 3) == SEEK_SET ? 0 : (whence & 3) == SEEK_CUR ? m->pos : m->size;
    int64_t pos = base + offset;
    if (pos < 0 || pos > m->size) return -1;
    m->pos = pos;
    return pos;
}

std::string avText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    libav.av_strerror(code, text, sizeof text);
    return text;
}

std::string avError(const char* what, int code) {
    return std::string(what) + ": " + avText(code);
}

} // namespace

struct MediaWriter {
    MediaSettings s;
    long long frames = 0; // pictures added
    bool broken = false;  // a picture could not be added: the output is cut there

    AVFormatContext* out = nullptr;
    AVPacket* packet = nullptr;

    AVCodecContext* video = nullptr; // H.264, or PNG for pictures
    AVStream* videoStream = nullptr;
    SwsContext* convert = nullptr;
    AVFrame* picture = nullptr;

    // MP4: the music decoded and encoded as AAC.
    AVCodecContext* audio = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* audioFrame = nullptr;
    MusicReader* reader = nullptr;
    std::vector<float> stereo;
    long long audioDone = 0; // music frames encoded, from audioFrom

    // Matroska: the music's own Vorbis packets.
    MemoryInput oggData = {};
    AVIOContext* oggIo = nullptr;
    AVFormatContext* ogg = nullptr;
    AVPacket* oggPacket = nullptr;
    bool oggPending = false; // oggPacket holds a packet not yet written
    bool oggEnded = false;
};

namespace {

// Hands a packet to the muxer. A failed write of the buffered bytes is kept in the I/O
// context, which not every muxer looks at: it is checked here, so that the recording
// stops at the first byte that did not reach the disk.
int writePacket(MediaWriter* w, AVPacket* p) {
    int r = libav.av_interleaved_write_frame(w->out, p);
    if (r >= 0 && w->out->pb && w->out->pb->error < 0) r = w->out->pb->error;
    return r;
}

// Writes every packet the encoder has ready for a stream (all of them when draining).
int drainEncoder(MediaWriter* w, AVCodecContext* codec, AVStream* stream, std::string* error) {
    for (;;) {
        int r = libav.avcodec_receive_packet(codec, w->packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 1;
        if (r < 0) {
            *error = avError("encoding", r);
            return 0;
        }
        libav.av_packet_rescale_ts(w->packet, codec->time_base, stream->time_base);
        w->packet->stream_index = stream->index;
        r = writePacket(w, w->packet);
        if (r < 0) {
            *error = avError("writing", r);
            return 0;
        }
    }
}

// Encodes the music up to `target` frames from audioFrom: whole AAC frames only, unless
// this is the end, where the last frame may be short.
int encodeAudioUpTo(MediaWriter* w, long long target, bool end, std::string* error) {
    const int frameSize = w->audio->frame_size;
    while (w->audioDone < target) {
        long long left = target - w->audioDone;
        if (left < frameSize && !end) break;
        int n = left < frameSize ? (int)left : frameSize;
        if (libav.av_frame_make_writable(w->audioFrame) < 0) {
            *error = "out of memory for the sound";
            return 0;
        }
        w->audioFrame->nb_samples = n;
        brixReaderRead(w->reader, w->s.audioFrom + w->audioDone, w->stereo.data(), n);
        float* left0 = (float*)w->audioFrame->data[0];
        float* right0 = (float*)w->audioFrame->data[1];
        for (int i = 0; i < n; i++) {
            left0[i] = w->stereo[2 * i];
            right0[i] = w->stereo[2 * i + 1];
        }
        w->audioFrame->pts = w->audioDone;
        int r = libav.avcodec_send_frame(w->audio, w->audioFrame);
        if (r < 0) {
            *error = avError("encoding the sound", r);
            return 0;
        }
        w->audioDone += n;
        if (!drainEncoder(w, w->audio, w->audioStream, error)) return 0;
    }
    return 1;
}

// Copies the Vorbis packets that start before `target` frames from audioFrom. A packet
// that starts before audioFrom is left out: a player starts decoding one packet later,
// so the first few milliseconds of a recording that starts mid-music are silent, but
// every packet keeps its exact time.
int copyAudioUpTo(MediaWriter* w, long long target, std::string* error) {
    AVStream* in = w->ogg->streams[0];
    while (!w->oggEnded) {
        if (!w->oggPending) {
            int r = libav.av_read_frame(w->ogg, w->oggPacket);
            if (r < 0) {
                w->oggEnded = true;
                break;
            }
            if (w->oggPacket->stream_index != 0 || w->oggPacket->pts == AV_NOPTS_VALUE) {
                libav.av_packet_unref(w->oggPacket);
                continue;
            }
            w->oggPending = true;
        }
        int64_t start = libav.av_rescale_q(w->oggPacket->pts, in->time_base, {1, AUDIO_RATE});
        if (start < w->s.audioFrom) {
            libav.av_packet_unref(w->oggPacket);
            w->oggPending = false;
            continue;
        }
        long long at = start - w->s.audioFrom;
        if (at >= w->s.audioTo - w->s.audioFrom) {
            libav.av_packet_unref(w->oggPacket);
            w->oggPending = false;
            w->oggEnded = true;
            break;
        }
        if (at >= target) break;
        AVPacket* p = w->oggPacket;
        int64_t shift = libav.av_rescale_q(w->s.audioFrom, {1, AUDIO_RATE}, in->time_base);
        p->pts -= shift;
        p->dts = p->pts;
        libav.av_packet_rescale_ts(p, in->time_base, w->audioStream->time_base);
        p->stream_index = w->audioStream->index;
        p->pos = -1;
        w->oggPending = false;
        int r = writePacket(w, p);
        if (r < 0) {
            *error = avError("writing the sound", r);
            return 0;
        }
    }
    return 1;
}

int audioUpTo(MediaWriter* w, long long target, bool end, std::string* error) {
    if (w->audio) return encodeAudioUpTo(w, target, end, error);
    if (w->ogg) return copyAudioUpTo(w, target, error);
    return 1;
}

int openVideo(MediaWriter* w, std::string* error) {
    const MediaSettings& s = w->s;
    const AVCodec* codec = libav.avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        *error = "this libavcodec has no H.264 encoder (libx264)";
        return 0;
    }
    AVCodecContext* c = w->video = libav.avcodec_alloc_context3(codec);
    c->width = s.width;
    c->height = s.height;
    c->time_base = {1, s.fps};
    c->framerate = {s.fps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->gop_size = 2 * s.fps; // a key frame every two seconds, for seeking
    c->thread_count = X264_THREADS;
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    if (w->out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    libav.av_opt_set(c->priv_data, "preset", x264Preset, 0);
    libav.av_opt_set_double(c->priv_data, "crf", s.crf, 0);
    int r = libav.avcodec_open2(c, codec, nullptr);
    if (r < 0) {
        *error = avError("opening the H.264 encoder", r);
        return 0;
    }
    w->videoStream = libav.avformat_new_stream(w->out, nullptr);
    libav.avcodec_parameters_from_context(w->videoStream->codecpar, c);
    w->videoStream->time_base = c->time_base;
    w->videoStream->avg_frame_rate = {s.fps, 1};

    // The picture is full-range RGB; video is limited-range BT.709.
    w->convert = libav.sws_getContext(s.width, s.height, AV_PIX_FMT_RGBA, s.width, s.height,
                                      AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr,
                                      nullptr, nullptr);
    if (!w->convert) {
        *error = "no colour conversion for this size";
        return 0;
    }
    const int* bt709 = libav.sws_getCoefficients(SWS_CS_ITU709);
    libav.sws_setColorspaceDetails(w->convert, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    return 1;
}

int openAac(MediaWriter* w, std::string* error) {
    const AVCodec* codec = libav.avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        *error = "this libavcodec has no AAC encoder";
        return 0;
    }
    w->reader = brixReaderOpen(w->s.music, w->s.musicSize);
    if (!w->reader) {
        *error = "the music does not decode";
        return 0;
    }
    AVCodecContext* c = w->audio = libav.avcodec_alloc_context3(codec);
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = AUDIO_RATE;
    libav.av_channel_layout_default(&c->ch_layout, 2);
    c->bit_rate = AAC_BIT_RATE;
    c->time_base = {1, AUDIO_RATE};
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    if (w->out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = libav.avcodec_open2(c, codec, nullptr);
    if (r < 0) {
        *error = avError("opening the AAC encoder", r);
        return 0;
    }
    w->audioStream = libav.avformat_new_stream(w->out, nullptr);
    libav.avcodec_parameters_from_context(w->audioStream->codecpar, c);
    w->audioStream->time_base = c->time_base;
    w->audioFrame = libav.av_frame_alloc();
    w->audioFrame->format = c->sample_fmt;
    w->audioFrame->nb_samples = c->frame_size;
    w->audioFrame->sample_rate = AUDIO_RATE;
    libav.av_channel_layout_copy(&w->audioFrame->ch_layout, &c->ch_layout);
    if (libav.av_frame_get_buffer(w->audioFrame, 0) < 0) {
        *error = "out of memory for the sound";
        return 0;
    }
    w->stereo.resize(2 * (size_t)c->frame_size);
    return 1;
}

int openVorbisCopy(MediaWriter* w, std::string* error) {
    w->oggData = MemoryInput{(const unsigned char*)w->s.music, w->s.musicSize, 0};
    unsigned char* buffer = (unsigned char*)libav.av_malloc(OGG_BUFFER_SIZE);
    w->oggIo = libav.avio_alloc_context(buffer, OGG_BUFFER_SIZE, 0, &w->oggData, memoryInputRead,
                                        nullptr, memoryInputSeek);
    w->ogg = libav.avformat_alloc_context();
    w->ogg->pb = w->oggIo;
    int r = libav.avformat_open_input(&w->ogg, nullptr, libav.av_find_input_format("ogg"), nullptr);
    if (r < 0) {
        *error = avError("reading the music", r);
        return 0;
    }
    r = libav.avformat_find_stream_info(w->ogg, nullptr);
    if (r < 0 || w->ogg->nb_streams < 1 ||
        w->ogg->streams[0]->codecpar->codec_id != AV_CODEC_ID_VORBIS) {
        *error = "the music is not one Vorbis stream";
        return 0;
    }
    w->audioStream = libav.avformat_new_stream(w->out, nullptr);
    libav.avcodec_parameters_copy(w->audioStream->codecpar, w->ogg->streams[0]->codecpar);
    w->audioStream->codecpar->codec_tag = 0;
    w->audioStream->time_base = {1, AUDIO_RATE};
    w->oggPacket = libav.av_packet_alloc();
    return 1;
}

int openPictures(MediaWriter* w, std::string* error) {
    const AVCodec* codec = libav.avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!codec) {
        *error = "this libavcodec has no PNG encoder";
        return 0;
    }
    AVCodecContext* c = w->video = libav.avcodec_alloc_context3(codec);
    c->width = w->s.width;
    c->height = w->s.height;
    c->time_base = {1, w->s.fps};
    c->pix_fmt = AV_PIX_FMT_RGB24;
    int r = libav.avcodec_open2(c, codec, nullptr);
    if (r < 0) {
        *error = avError("opening the PNG encoder", r);
        return 0;
    }
    w->convert =
        libav.sws_getContext(w->s.width, w->s.height, AV_PIX_FMT_RGBA, w->s.width, w->s.height,
                             AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
    return w->convert != nullptr;
}

void freeWriter(MediaWriter* w) {
    libav.avcodec_free_context(&w->video);
    libav.avcodec_free_context(&w->audio);
    libav.av_frame_free(&w->picture);
    libav.av_frame_free(&w->audioFrame);
    libav.av_packet_free(&w->packet);
    libav.av_packet_free(&w->oggPacket);
    libav.sws_freeContext(w->convert);
    brixReaderClose(w->reader);
    if (w->ogg) libav.avformat_close_input(&w->ogg);
    if (w->oggIo) {
        libav.av_freep(&w->oggIo->buffer);
        libav.avio_context_free(&w->oggIo);
    }
    if (w->out) {
        if (w->out->pb) libav.avio_closep(&w->out->pb);
        libav.avformat_free_context(w->out);
    }
    delete w;
}

// A picture goes to a temporary name first and gets its own only when whole, so that a
// numbered picture in the folder is never a cut one.
int savePicture(const char* name, const uint8_t* data, size_t size, std::string* error) {
    std::string part = std::string(name) + ".part";
    FILE* f = fopen(part.c_str(), "wb");
    int failure = f ? 0 : errno;
    if (f && fwrite(data, 1, size, f) != size) failure = errno ? errno : EIO;
    if (f && fclose(f) != 0 && !failure) failure = errno ? errno : EIO;
    if (!failure && rename(part.c_str(), name) != 0) failure = errno ? errno : EIO;
    if (failure) {
        if (f) remove(part.c_str());
        // The caller names the folder.
        const char* file = strrchr(name, '/');
        *error = std::string("cannot write ") + (file ? file + 1 : name) + ": " + strerror(failure);
        return 0;
    }
    return 1;
}

int writePicture(MediaWriter* w, std::string* error) {
    int r = libav.avcodec_send_frame(w->video, w->picture);
    while (r >= 0) {
        r = libav.avcodec_receive_packet(w->video, w->packet);
        if (r < 0) break;
        char name[4096];
        snprintf(name, sizeof name, "%s/%06lld.png", w->s.path, w->frames);
        errno = 0;
        int ok = savePicture(name, w->packet->data, (size_t)w->packet->size, error);
        libav.av_packet_unref(w->packet);
        if (!ok) return 0;
    }
    if (r != AVERROR(EAGAIN) && r != AVERROR_EOF && r < 0) {
        *error = avError("encoding a picture", r);
        return 0;
    }
    return 1;
}

} // namespace

int mediaLoadLibraries(std::string* error) {
    return libavLoad(error);
}

MediaWriter* mediaOpen(const MediaSettings& settings, std::string* error) {
    if (!libavLoad(error)) return nullptr;
    // The libraries' own reports (encoder statistics, the muxer's second pass) are not for
    // the viewer; failures come back through *error.
    libav.av_log_set_level(AV_LOG_ERROR);
    MediaWriter* w = new MediaWriter();
    w->s = settings;
    w->packet = libav.av_packet_alloc();
    w->picture = libav.av_frame_alloc();
    w->picture->width = settings.width;
    w->picture->height = settings.height;

    if (settings.kind == MEDIA_PICTURES) {
        if (!openPictures(w, error)) {
            freeWriter(w);
            return nullptr;
        }
        w->picture->format = AV_PIX_FMT_RGB24;
    } else {
        const char* format = settings.kind == MEDIA_MP4 ? "mp4" : "matroska";
        int r = libav.avformat_alloc_output_context2(&w->out, nullptr, format, settings.path);
        if (r < 0 || !w->out) {
            *error = avError("no output format", r);
            freeWriter(w);
            return nullptr;
        }
        w->out->flags |= AVFMT_FLAG_BITEXACT;
        bool ok = openVideo(w, error) &&
                  (settings.kind == MEDIA_MP4 ? openAac(w, error) : openVorbisCopy(w, error));
        if (!ok) {
            freeWriter(w);
            return nullptr;
        }
        r = libav.avio_open(&w->out->pb, settings.path, AVIO_FLAG_WRITE);
        if (r < 0) {
            // The caller names the file.
            *error = avText(r);
            freeWriter(w);
            return nullptr;
        }
        AVDictionary* options = nullptr;
        // The index at the front, so that a player can start before the whole file is in.
        if (settings.kind == MEDIA_MP4) libav.av_dict_set(&options, "movflags", "+faststart", 0);
        r = libav.avformat_write_header(w->out, &options);
        libav.av_dict_free(&options);
        if (r < 0) {
            *error = avError("writing the file's header", r);
            freeWriter(w);
            return nullptr;
        }
        w->picture->format = AV_PIX_FMT_YUV420P;
    }
    if (libav.av_frame_get_buffer(w->picture, 0) < 0) {
        *error = "out of memory for a picture";
        freeWriter(w);
        return nullptr;
    }
    return w;
}

namespace {

int addFrame(MediaWriter* w, const unsigned char* rgba, std::string* error) {
    if (libav.av_frame_make_writable(w->picture) < 0) {
        *error = "out of memory for a picture";
        return 0;
    }
    // GL's rows are bottom first: start at the top row and step backwards.
    int stride = 4 * w->s.width;
    const uint8_t* source[1] = {rgba + (size_t)stride * (size_t)(w->s.height - 1)};
    int sourceStride[1] = {-stride};
    libav.sws_scale(w->convert, source, sourceStride, 0, w->s.height, w->picture->data,
                    w->picture->linesize);
    w->picture->pts = w->frames;
    if (w->s.kind == MEDIA_PICTURES) {
        if (!writePicture(w, error)) return 0;
        w->frames++;
        return 1;
    }
    int r = libav.avcodec_send_frame(w->video, w->picture);
    if (r < 0) {
        *error = avError("encoding a picture", r);
        return 0;
    }
    w->frames++;
    if (!drainEncoder(w, w->video, w->videoStream, error)) return 0;
    // The music along, to the end of this picture, so that the file stays interleaved.
    long long heard = w->frames * AUDIO_RATE / w->s.fps;
    long long all = w->s.audioTo - w->s.audioFrom;
    return audioUpTo(w, heard < all ? heard : all, false, error);
}

} // namespace

int mediaAddFrame(MediaWriter* w, const unsigned char* rgba, std::string* error) {
    if (w->broken) {
        *error = "the output is cut";
        return 0;
    }
    if (!addFrame(w, rgba, error)) {
        w->broken = true;
        return 0;
    }
    return 1;
}

int mediaClose(MediaWriter* w, int complete, std::string* error) {
    int ok = 1;
    if (w->s.kind != MEDIA_PICTURES && w->out) {
        if (!w->broken) {
            long long all = w->s.audioTo - w->s.audioFrom;
            long long heard = w->frames * AUDIO_RATE / w->s.fps;
            long long end = complete || heard > all ? all : heard;
            ok = audioUpTo(w, end, true, error);
            if (ok && libav.avcodec_send_frame(w->video, nullptr) >= 0)
                ok = drainEncoder(w, w->video, w->videoStream, error);
            if (ok && w->audio && libav.avcodec_send_frame(w->audio, nullptr) >= 0)
                ok = drainEncoder(w, w->audio, w->audioStream, error);
        }
        // Matroska needs no index to play, and writing one after a failed write would put
        // sizes of what never reached the disk into its header; an MP4 plays only with its
        // index, so it gets one if the disk takes it.
        if (!w->broken || w->s.kind == MEDIA_MP4) {
            int r = libav.av_write_trailer(w->out);
            if (ok && r < 0) {
                *error = avError("writing the file's index", r);
                ok = 0;
            }
        }
        // What is still buffered goes to the system here, and its failure is only seen here.
        AVIOContext* pb = w->out->pb;
        if (pb) {
            libav.avio_flush(pb);
            if (ok && pb->error < 0) {
                *error = avError("writing", pb->error);
                ok = 0;
            }
            int r = libav.avio_closep(&w->out->pb);
            if (ok && r < 0) {
                *error = avError("closing the file", r);
                ok = 0;
            }
        }
    }
    freeWriter(w);
    return ok;
}

int mediaVerify(const char* path, int fps, long long* frames, std::string* error) {
    *frames = 0;
    if (!libavLoad(error)) return 0;
    // A cut file is expected here: the demuxer's complaints about it are not news.
    libav.av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* in = nullptr;
    int r = libav.avformat_open_input(&in, path, nullptr, nullptr);
    if (r < 0) {
        *error = avText(r);
        return 0;
    }
    r = libav.avformat_find_stream_info(in, nullptr);
    int video = -1;
    for (unsigned i = 0; r >= 0 && i < in->nb_streams; i++)
        if (in->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            video = (int)i;
            break;
        }
    if (video < 0) {
        *error = r < 0 ? avText(r) : "no picture in it";
        libav.avformat_close_input(&in);
        return 0;
    }
    // Pictures by their display time: with B-frames a cut in decoding order can lose a
    // picture before the last one read.
    const AVRational timeBase = in->streams[video]->time_base;
    std::vector<char> seen;
    AVPacket* p = libav.av_packet_alloc();
    while (libav.av_read_frame(in, p) >= 0) {
        if (p->stream_index == video && !(p->flags & AV_PKT_FLAG_CORRUPT)) {
            int64_t t = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
            if (t != AV_NOPTS_VALUE) {
                int64_t i = libav.av_rescale_q(t, timeBase, {1, fps});
                if (i >= 0 && i < (int64_t)1 << 30) {
                    if ((size_t)i >= seen.size()) seen.resize((size_t)i + 1, 0);
                    seen[(size_t)i] = 1;
                }
            }
        }
        libav.av_packet_unref(p);
    }
    libav.av_packet_free(&p);
    libav.avformat_close_input(&in);
    long long n = 0;
    while (n < (long long)seen.size() && seen[(size_t)n])
        n++;
    *frames = n;
    return 1;
}
