// The libav functions the recorder calls, looked up at run time: the show itself never
// needs libav, so the program does not link it and starts without its libraries (and the
// dozens they pull in); they are loaded the first time something is recorded.
#pragma once

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

// One pointer per function, of the exact type the headers declare, under the function's
// own name: a call reads libav.avcodec_open2(...) where a linked program would write
// avcodec_open2(...).
struct Libav {
    // libavutil
    decltype(&::av_channel_layout_copy) av_channel_layout_copy;
    decltype(&::av_channel_layout_default) av_channel_layout_default;
    decltype(&::av_dict_free) av_dict_free;
    decltype(&::av_dict_set) av_dict_set;
    decltype(&::av_frame_alloc) av_frame_alloc;
    decltype(&::av_frame_free) av_frame_free;
    decltype(&::av_frame_get_buffer) av_frame_get_buffer;
    decltype(&::av_frame_make_writable) av_frame_make_writable;
    decltype(&::av_freep) av_freep;
    decltype(&::av_log_set_level) av_log_set_level;
    decltype(&::av_malloc) av_malloc;
    decltype(&::av_opt_set) av_opt_set;
    decltype(&::av_opt_set_double) av_opt_set_double;
    decltype(&::av_rescale_q) av_rescale_q;
    decltype(&::av_strerror) av_strerror;
    // libswscale
    decltype(&::sws_freeContext) sws_freeContext;
    decltype(&::sws_getCoefficients) sws_getCoefficients;
    decltype(&::sws_getContext) sws_getContext;
    decltype(&::sws_scale) sws_scale;
    decltype(&::sws_setColorspaceDetails) sws_setColorspaceDetails;
    // libavcodec
    decltype(&::av_packet_alloc) av_packet_alloc;
    decltype(&::av_packet_free) av_packet_free;
    decltype(&::av_packet_rescale_ts) av_packet_rescale_ts;
    decltype(&::av_packet_unref) av_packet_unref;
    decltype(&::avcodec_alloc_context3) avcodec_alloc_context3;
    decltype(&::avcodec_find_encoder) avcodec_find_encoder;
    decltype(&::avcodec_find_encoder_by_name) avcodec_find_encoder_by_name;
    decltype(&::avcodec_free_context) avcodec_free_context;
    decltype(&::avcodec_open2) avcodec_open2;
    decltype(&::avcodec_parameters_copy) avcodec_parameters_copy;
    decltype(&::avcodec_parameters_from_context) avcodec_parameters_from_context;
    decltype(&::avcodec_receive_packet) avcodec_receive_packet;
    decltype(&::avcodec_send_frame) avcodec_send_frame;
    // libavformat
    decltype(&::av_find_input_format) av_find_input_format;
    decltype(&::av_interleaved_write_frame) av_interleaved_write_frame;
    decltype(&::av_read_frame) av_read_frame;
    decltype(&::av_write_trailer) av_write_trailer;
    decltype(&::avformat_alloc_context) avformat_alloc_context;
    decltype(&::avformat_alloc_output_context2) avformat_alloc_output_context2;
    decltype(&::avformat_close_input) avformat_close_input;
    decltype(&::avformat_find_stream_info) avformat_find_stream_info;
    decltype(&::avformat_free_context) avformat_free_context;
    decltype(&::avformat_new_stream) avformat_new_stream;
    decltype(&::avformat_open_input) avformat_open_input;
    decltype(&::avformat_write_header) avformat_write_header;
    decltype(&::avio_alloc_context) avio_alloc_context;
    decltype(&::avio_closep) avio_closep;
    decltype(&::avio_context_free) avio_context_free;
    decltype(&::avio_flush) avio_flush;
    decltype(&::avio_open) avio_open;
};

// The libraries, in the order they are loaded: each after those it depends on.
enum LibavLibrary { LIBAVUTIL, LIBSWSCALE, LIBAVCODEC, LIBAVFORMAT, LIBAV_LIBRARY_COUNT };

// The file names of the libraries whose headers the recorder was compiled against, with
// their major versions ("libavformat.so.59"): another major version has another ABI.
extern const char* const libavSonames[LIBAV_LIBRARY_COUNT];

// The process's table, filled by libavLoad.
extern Libav libav;

// Loads the libraries named by `names` (indexed by LibavLibrary) and fills *api. On
// failure returns 0 with *error naming the library that does not load or lacks a function,
// and leaves nothing loaded. On success the libraries stay loaded for the process's life.
int libavOpen(const char* const names[LIBAV_LIBRARY_COUNT], Libav* api, std::string* error);

// Fills `libav` from libavSonames. Once that has worked, later calls return 1 at once;
// after a failure the next call tries again. 0 with *error set on failure.
int libavLoad(std::string* error);
