// Loading the recorder's libav libraries and binding the functions it calls.
#include "record/libav.h"

#include "platform/platform.h"

// The names carry the major versions of the headers the recorder was compiled against, so a
// library with another ABI is never loaded. The entries follow LibavLibrary's order, which is also
// the order they are opened in.
const char* const libavSonames[LIBAV_LIBRARY_COUNT] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

// Stays zeroed until libavLoad succeeds. libavOpen copies a table in only after every function has
// bound, so no caller sees a half-filled one.
Libav libav = {};

namespace {

// Looks each function up in the library that defines it; the first one missing ends the
// binding with an error that names it and its library.
struct Binder {
    // Indexed by LibavLibrary and owned by libavOpen, which closes them if any lookup fails.
    SysLibrary* const* libraries;
    // Used only to name the library in the error message.
    const char* const* names;
    std::string* error;
    // Starts true. Once a lookup misses it turns false, later bind calls return at once, and the
    // error keeps naming the first missing function.
    bool ok;

    // Function is the field's own pointer type, deduced from slot, so the cast yields exactly the
    // type the headers declare.
    template <class Function> void bind(LibavLibrary from, const char* name, Function* slot) {
        if (!ok) return;
        void* address = sysLibrarySymbol(libraries[from], name);
        if (!address) {
            *error = std::string(names[from]) + " has no function " + name +
                     " (a version other than the one the recorder was built for?)";
            ok = false;
            return;
        }
        *slot = reinterpret_cast<Function>(address);
    }
};

// Closes in the reverse of the load order, so each library goes before the ones it depends on.
void closeAll(SysLibrary* libraries[LIBAV_LIBRARY_COUNT]) {
    for (int i = LIBAV_LIBRARY_COUNT - 1; i >= 0; i--)
        sysCloseLibrary(libraries[i]);
}

} // namespace

int libavOpen(const char* const names[LIBAV_LIBRARY_COUNT], Libav* api, std::string* error) {
    // Zero-filled, so closeAll after a partial load gets null for the libraries not reached.
    SysLibrary* libraries[LIBAV_LIBRARY_COUNT] = {};
    for (int i = 0; i < LIBAV_LIBRARY_COUNT; i++) {
        // Stays empty when the platform gives no reason; the fixed "cannot be loaded" text is used
        // then.
        char why[1024] = "";
        libraries[i] = sysOpenLibrary(names[i], why, (int)sizeof why);
        if (!libraries[i]) {
            // The system's reason usually starts with the file name already.
            std::string reason = why[0] ? why : "cannot be loaded";
            *error = reason.find(names[i]) == std::string::npos
                         ? std::string(names[i]) + ": " + reason
                         : reason;
            closeAll(libraries);
            return 0;
        }
    }
    // A local table, so *api is left untouched when any lookup fails.
    Libav table = {};
    Binder b = {libraries, names, error, true};
    b.bind(LIBAVUTIL, "av_channel_layout_copy", &table.av_channel_layout_copy);
    b.bind(LIBAVUTIL, "av_channel_layout_default", &table.av_channel_layout_default);
    b.bind(LIBAVUTIL, "av_dict_free", &table.av_dict_free);
    b.bind(LIBAVUTIL, "av_dict_set", &table.av_dict_set);
    b.bind(LIBAVUTIL, "av_frame_alloc", &table.av_frame_alloc);
    b.bind(LIBAVUTIL, "av_frame_free", &table.av_frame_free);
    b.bind(LIBAVUTIL, "av_frame_get_buffer", &table.av_frame_get_buffer);
    b.bind(LIBAVUTIL, "av_frame_make_writable", &table.av_frame_make_writable);
    b.bind(LIBAVUTIL, "av_freep", &table.av_freep);
    b.bind(LIBAVUTIL, "av_log_set_level", &table.av_log_set_level);
    b.bind(LIBAVUTIL, "av_malloc", &table.av_malloc);
    b.bind(LIBAVUTIL, "av_opt_set", &table.av_opt_set);
    b.bind(LIBAVUTIL, "av_opt_set_double", &table.av_opt_set_double);
    b.bind(LIBAVUTIL, "av_rescale_q", &table.av_rescale_q);
    b.bind(LIBAVUTIL, "av_strerror", &table.av_strerror);
    b.bind(LIBSWSCALE, "sws_freeContext", &table.sws_freeContext);
    b.bind(LIBSWSCALE, "sws_getCoefficients", &table.sws_getCoefficients);
    b.bind(LIBSWSCALE, "sws_getContext", &table.sws_getContext);
    b.bind(LIBSWSCALE, "sws_scale", &table.sws_scale);
    b.bind(LIBSWSCALE, "sws_setColorspaceDetails", &table.sws_setColorspaceDetails);
    b.bind(LIBAVCODEC, "av_packet_alloc", &table.av_packet_alloc);
    b.bind(LIBAVCODEC, "av_packet_free", &table.av_packet_free);
    b.bind(LIBAVCODEC, "av_packet_rescale_ts", &table.av_packet_rescale_ts);
    b.bind(LIBAVCODEC, "av_packet_unref", &table.av_packet_unref);
    b.bind(LIBAVCODEC, "avcodec_alloc_context3", &table.avcodec_alloc_context3);
    b.bind(LIBAVCODEC, "avcodec_find_encoder", &table.avcodec_find_encoder);
    b.bind(LIBAVCODEC, "avcodec_find_encoder_by_name", &table.avcodec_find_encoder_by_name);
    b.bind(LIBAVCODEC, "avcodec_free_context", &table.avcodec_free_context);
    b.bind(LIBAVCODEC, "avcodec_open2", &table.avcodec_open2);
    b.bind(LIBAVCODEC, "avcodec_parameters_copy", &table.avcodec_parameters_copy);
    b.bind(LIBAVCODEC, "avcodec_parameters_from_context", &table.avcodec_parameters_from_context);
    b.bind(LIBAVCODEC, "avcodec_receive_packet", &table.avcodec_receive_packet);
    b.bind(LIBAVCODEC, "avcodec_send_frame", &table.avcodec_send_frame);
    b.bind(LIBAVFORMAT, "av_find_input_format", &table.av_find_input_format);
    b.bind(LIBAVFORMAT, "av_interleaved_write_frame", &table.av_interleaved_write_frame);
    b.bind(LIBAVFORMAT, "av_read_frame", &table.av_read_frame);
    b.bind(LIBAVFORMAT, "av_write_trailer", &table.av_write_trailer);
    b.bind(LIBAVFORMAT, "avformat_alloc_context", &table.avformat_alloc_context);
    b.bind(LIBAVFORMAT, "avformat_alloc_output_context2", &table.avformat_alloc_output_context2);
    b.bind(LIBAVFORMAT, "avformat_close_input", &table.avformat_close_input);
    b.bind(LIBAVFORMAT, "avformat_find_stream_info", &table.avformat_find_stream_info);
    b.bind(LIBAVFORMAT, "avformat_free_context", &table.avformat_free_context);
    b.bind(LIBAVFORMAT, "avformat_new_stream", &table.avformat_new_stream);
    b.bind(LIBAVFORMAT, "avformat_open_input", &table.avformat_open_input);
    b.bind(LIBAVFORMAT, "avformat_write_header", &table.avformat_write_header);
    b.bind(LIBAVFORMAT, "avio_alloc_context", &table.avio_alloc_context);
    b.bind(LIBAVFORMAT, "avio_closep", &table.avio_closep);
    b.bind(LIBAVFORMAT, "avio_context_free", &table.avio_context_free);
    b.bind(LIBAVFORMAT, "avio_flush", &table.avio_flush);
    b.bind(LIBAVFORMAT, "avio_open", &table.avio_open);
    // One check after all the binds is enough, since the calls after a miss did nothing.
    if (!b.ok) {
        closeAll(libraries);
        return 0;
    }
    *api = table;
    return 1;
}

int libavLoad(std::string* error) {
    // Set only on success, so a failed call lets the next one try again. Once it is set, later
    // calls return 1 without touching *error.
    static bool loaded = false;
    if (!loaded) loaded = libavOpen(libavSonames, &libav, error) != 0;
    return loaded ? 1 : 0;
}
