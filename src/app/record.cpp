// The recorder. Nothing in it depends on how fast the machine is: frame i shows music time
// i / fps exactly, with the analysis the live show has at that moment, so a recording is
// the show as it plays on a machine that keeps up, and the same on every machine.
#include "app/record.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/encode.h"
#include "audio/music.h"
#include "audio/reader.h"
#include "core/error.h"
#include "core/hooks.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "render/state.h"
#include "render/glerror.h"
#include "render/glext.h"
#include "show/content.h"
#include "show/timeline.h"

// ---------------------------------------------------------------------------------------
// Options.

// Raised by a request to stop (Ctrl-C, SIGTERM): the recording ends after the frame in
// hand, with a file that plays to its last frame.
static std::atomic<int> stopRequests{0};

namespace {

// Accepts only a whole decimal number from low to high with nothing after it: "60" gives 60, while
// "", "60fps" or "0" with low 1 return false and leave *out untouched.
bool parseInt(const char* text, int low, int high, int* out) {
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high) return false;
    *out = (int)v;
    return true;
}

// Like parseInt but for seconds: strtod's full syntax is taken, so "2.5" and "1e3" pass, while a
// negative, infinite or NaN value, or trailing text, returns false.
bool parseSeconds(const char* text, double* out) {
    char* end = nullptr;
    double v = strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(v) || v < 0.0) return false;
    *out = v;
    return true;
}

// Compares case-blind and needs at least one character before the suffix, so "show.MP4" matches
// ".mp4" but ".mp4" alone does not.
bool hasSuffix(const char* text, const char* suffix) {
    size_t n = strlen(text), m = strlen(suffix);
    return n > m && strcasecmp(text + n - m, suffix) == 0;
}

// The file name is kept as given, not copied; its kind (.mp4 or .mkv) is told again from the
// suffix when the writer opens.
int applyRecord(RecordOptions* o, const char* value, const char** error) {
    if (!hasSuffix(value, ".mp4") && !hasSuffix(value, ".mkv")) {
        *error = "--record: the file must end in .mp4 or .mkv";
        return 0;
    }
    o->output = value;
    return 1;
}

// Any folder name is taken here; checkRecordOptions refuses it beside --record, and the folder is
// created only when the recording opens.
int applyFrames(RecordOptions* o, const char* value, const char**) {
    o->framesDir = value;
    return 1;
}

int applySize(RecordOptions* o, const char* value, const char** error) {
    int w, h;
    char rest;
    // H.264's 4:2:0 pictures need even sides.
    if (sscanf(value, "%dx%d%c", &w, &h, &rest) != 2 || w < 16 || h < 16 || w > 8192 || h > 8192 ||
        w % 2 || h % 2) {
        *error = "--size: WxH with even sides from 16 to 8192, such as 1920x1080";
        return 0;
    }
    o->width = w;
    o->height = h;
    return 1;
}

int applyFps(RecordOptions* o, const char* value, const char** error) {
    if (!parseInt(value, 1, 1000, &o->fps)) {
        *error = "--fps: a whole number of frames a second from 1 to 1000";
        return 0;
    }
    return 1;
}

// Stores the shape as a width-over-height ratio, e.g. "16:9" gives about 1.778; only these three
// exact spellings match.
int applyAspect(RecordOptions* o, const char* value, const char** error) {
    static const struct {
        const char* name;
        float ratio;
    } aspects[] = {{"4:3", 4.0f / 3.0f}, {"16:10", 16.0f / 10.0f}, {"16:9", 16.0f / 9.0f}};
    for (const auto& a : aspects) {
        if (strcmp(value, a.name) == 0) {
            o->aspect = a.ratio;
            return 1;
        }
    }
    *error = "--aspect: 4:3, 16:10 or 16:9";
    return 0;
}

int applyFrom(RecordOptions* o, const char* value, const char** error) {
    if (!parseSeconds(value, &o->from)) {
        *error = "--from: seconds of music, 0 or more";
        return 0;
    }
    return 1;
}

int applyTo(RecordOptions* o, const char* value, const char** error) {
    if (!parseSeconds(value, &o->to)) {
        *error = "--to: seconds of music, 0 or more";
        return 0;
    }
    return 1;
}

int applyCrf(RecordOptions* o, const char* value, const char** error) {
    if (!parseInt(value, 0, 51, &o->crf)) {
        *error = "--crf: the H.264 quality from 0 (best) to 51";
        return 0;
    }
    return 1;
}

} // namespace

// Rows in the order the usage lists them; each apply reports a bad value through *error and
// returns 0.
const RecordOptionInfo recordOptionTable[] = {
    {"--record", "FILE",
     "record the show into FILE (.mp4: H.264 + AAC, .mkv: H.264 + the "
     "music's Vorbis), without a window",
     applyRecord},
    {"--frames", "DIR", "record numbered PNG pictures into DIR instead of a video", applyFrames},
    {"--size", "WxH", "size of the recording (default 1920x1080)", applySize},
    {"--fps", "N", "frames a second of the recording (default 60)", applyFps},
    {"--aspect", "4:3|16:10|16:9", "screen shape the picture is letterboxed into (default 16:9)",
     applyAspect},
    {"--from", "S", "start at S seconds of music (default 0)", applyFrom},
    {"--to", "S", "end at S seconds of music (default: the end)", applyTo},
    {"--crf", "N", "H.264 quality, 0 best to 51 (default 20)", applyCrf},
};
// Derived from the table, so adding a row needs no other change here.
const int recordOptionCount = (int)(sizeof recordOptionTable / sizeof recordOptionTable[0]);

int checkRecordOptions(const RecordOptions& o, const char** error) {
    // True when both or neither of output and framesDir are set; exactly one of them must name
    // where the frames go.
    if (!o.output == !o.framesDir) {
        *error = o.output ? "--record and --frames: one or the other"
                          : "the recording options need --record FILE or --frames DIR";
        return 0;
    }
    // parseSeconds refuses negatives, so a negative `to` never comes from --to and is not
    // compared; --from 10 --to 10 is refused because no frame would be recorded.
    if (o.to >= 0.0 && o.to <= o.from) {
        *error = "--to must be after --from";
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Frames between the renderer and the encoder thread.

namespace {

// The renderer blocks in takeFree once all three are in flight, so the encoder paces the rendering
// and memory stays at three pictures.
enum { QUEUE_DEPTH = 3 }; // pictures in flight: one rendered, one read, one encoded

// Buffer indices move in a cycle: takeFree, filled by the renderer, putReady, takeReady by the
// encoder, then putFree. One condition variable serves both waits, so every change wakes all
// waiters.
struct FrameQueue {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::vector<unsigned char>> buffers;
    std::deque<int> freeBuffers, readyBuffers;
    bool closed = false;

    int takeFree() {
        std::unique_lock<std::mutex> l(lock);
        changed.wait(l, [&] { return !freeBuffers.empty(); });
        int b = freeBuffers.front();
        freeBuffers.pop_front();
        return b;
    }
    void putReady(int b) {
        std::lock_guard<std::mutex> l(lock);
        readyBuffers.push_back(b);
        changed.notify_all();
    }
    // The next picture to encode, or -1 once closed and empty.
    int takeReady() {
        std::unique_lock<std::mutex> l(lock);
        // Waits until closed or a picture is ready; after close the ready pictures still come out
        // in order, so the pictures queued before close are still handed over.
        changed.wait(l, [&] { return closed || !readyBuffers.empty(); });
        if (readyBuffers.empty()) return -1;
        int b = readyBuffers.front();
        readyBuffers.pop_front();
        return b;
    }
    void putFree(int b) {
        std::lock_guard<std::mutex> l(lock);
        freeBuffers.push_back(b);
        changed.notify_all();
    }
    void close() {
        std::lock_guard<std::mutex> l(lock);
        closed = true;
        changed.notify_all();
    }
};

// One recording under way.
struct Recording {
    RecordOptions options;
    std::string target; // the file or folder, for messages
    MediaWriter* writer = nullptr;
    FrameQueue queue;
    std::thread encoder;
    // Atomic because the main thread reads it for messages while the encoder thread counts.
    std::atomic<long long> written{0}; // frames in the output
    std::atomic<bool> failed{false};
    std::string error; // why, once failed is set (written by the encoder thread)
    bool finished = false;
};

// Loaded once by recordPrepare and kept for every later recording; the reader and the writer both
// take it.
void* musicData = nullptr;
int musicSize = 0;
// Set only while an encoder thread runs, and cleared before the recording is finished normally.
Recording* active = nullptr; // the recording a fatal error must close

void encodeLoop(Recording* r) {
    for (;;) {
        int b = r->queue.takeReady();
        if (b < 0) break;
        // After a failure the loop keeps taking pictures and handing their buffers back without
        // encoding, so the renderer never waits forever in takeFree; the render loop sees `failed`
        // and stops.
        if (!r->failed) {
            std::string error;
            if (mediaAddFrame(r->writer, r->queue.buffers[(size_t)b].data(), &error)) {
                r->written++;
            } else {
                r->error = error;
                r->failed = true;
            }
        }
        r->queue.putFree(b);
    }
}

// Lets the encoder write what it has and closes the output. Returns 0 when the output
// could not be finished.
int finishRecording(Recording* r, int complete) {
    // A second call does nothing, whether from closeOnFatal or from the end of recordFrames.
    if (r->finished) return 1;
    r->finished = true;
    // Close before join: the encoder drains every ready picture, then takeReady returns -1 and the
    // thread ends, so mediaClose runs with no frame still in flight.
    r->queue.close();
    if (r->encoder.joinable()) r->encoder.join();
    if (!r->writer) return 1;
    std::string error;
    // The output is closed as complete only when asked and nothing failed.
    int ok = mediaClose(r->writer, complete && !r->failed, &error);
    r->writer = nullptr;
    if (!ok && !r->failed) {
        r->error = error;
        r->failed = true;
    }
    return ok;
}

void sayWhatWasWritten(const Recording& r, const char* why) {
    // E.g. 300 frames at 60 frames a second prints "(5.00 s)".
    long long n = r.written;
    fprintf(stderr, "%s: %s holds the first %lld frames (%.2f s) and plays up to there\n", why,
            r.target.c_str(), n, (double)n / r.options.fps);
}

// A fatal error anywhere in the show's code: the frames already rendered still make a
// file that plays.
void closeOnFatal() {
    Recording* r = active;
    // Cleared first, so a fatal error raised again while closing finds nothing to close.
    active = nullptr;
    if (!r) return;
    fprintf(stderr, "\n");
    finishRecording(r, 0);
    sayWhatWasWritten(*r, "the recording stopped early");
}

// Installed as the message hook in place of a box; the last argument is not used.
void printToStderr(const char* text, const char* caption, int) {
    fprintf(stderr, "%s: %s\n", caption, text);
}

// Adapts the reader to brixAnalyzeAt's callback, which carries it as a void pointer.
void spectrumFromReader(void* reader, long long end, float* bins) {
    brixReaderSpectrumAt((MusicReader*)reader, end, bins);
}

std::string minutesAndSeconds(double seconds) {
    // Rounds to the nearest second: 125.6 seconds gives 126, shown as "2:06".
    int s = (int)(seconds + 0.5);
    char text[32];
    snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    return text;
}

struct Progress {
    bool terminal;
    double startMs;
    // Far in the past, so the first call always prints.
    double lastMs = -1e9;

    void show(long long done, long long total, bool last) {
        double now = sysMilliseconds();
        // Four times a second on a terminal, every five seconds into a log.
        if (!last && now - lastMs < (terminal ? 250.0 : 5000.0)) return;
        lastMs = now;
        double elapsed = (now - startMs) / 1000.0;
        // The rate is the average since the start, and the time left assumes it holds: 600 of 3600
        // frames in 10 s is 60 frames/s and 50 s, "0:50", left.
        double fps = elapsed > 0.0 ? done / elapsed : 0.0;
        double left = fps > 0.0 ? (total - done) / fps : 0.0;
        // On a terminal "\r" rewrites one line and the trailing spaces cover what a longer earlier
        // line left; into a log each report is its own line. The percentage divides by 1 when
        // total is 0.
        fprintf(stderr, "%sframe %lld of %lld (%d%%), %.1f frames/s, %s left%s",
                terminal ? "\r" : "", done, total, (int)(100 * done / (total ? total : 1)), fps,
                minutesAndSeconds(left).c_str(), terminal && !last ? "   " : "\n");
        fflush(stderr);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------
// Recording.

int recordPrepare(const RecordOptions& o) {
    brixSetHostHooks();
    // No boxes and no loading bar: messages go to the terminal, and a fatal error closes
    // the recording before the process ends.
    brixHooks.messageBox = printToStderr;
    brixHooks.progress = nullptr;
    brixHooks.restoreDisplay = closeOnFatal;
    // The headless context is as large as the recording, since frames are read back at that size.
    if (!brixOpenHeadless(o.width, o.height, o.aspect)) {
        fprintf(stderr, "sorven02: no GL context of %dx%d for the recording\n", o.width, o.height);
        return 0;
    }
    buildShowContent();
    showStarted = 1;
    musicBpm = showBpm;
    // The music is loaded on the first preparation only.
    if (!musicData) musicData = brixHostLoadFile(showMusicPath, &musicSize);
    return 1;
}

RecordEnd recordFrames(const RecordOptions& o, int encode, int progress, RecordStats* stats) {
    *stats = RecordStats{0, 0, 0.0};
    MusicReader* reader = brixReaderOpen(musicData, musicSize);
    if (!reader) {
        fprintf(stderr, "sorven02: the music (%s) does not decode\n", showMusicPath);
        return RECORD_FAILED;
    }
    const long long musicFrames = brixReaderLength(reader);
    // Reader frames turned into seconds at 44100 a second.
    const double musicSeconds = (double)musicFrames / 44100.0;
    if (o.from >= musicSeconds) {
        fprintf(stderr, "sorven02: --from %.3f is past the end of the music (%.3f s)\n", o.from,
                musicSeconds);
        brixReaderClose(reader);
        return RECORD_FAILED;
    }
    // A missing or too late --to means the end of the music.
    const double to = o.to < 0.0 || o.to > musicSeconds ? musicSeconds : o.to;
    // Frame i shows music time i / fps: the frames from `from` up to, not including, `to`.
    const long long first = (long long)ceil(o.from * o.fps - 1e-9);
    const long long end = (long long)ceil(to * o.fps - 1e-9);
    stats->totalFrames = end - first;

    Recording r;
    r.options = o;
    r.target = o.output ? o.output : o.framesDir;
    if (encode) {
        MediaSettings m;
        m.kind = o.framesDir ? MEDIA_PICTURES : hasSuffix(o.output, ".mkv") ? MEDIA_MKV : MEDIA_MP4;
        m.path = r.target.c_str();
        m.width = o.width;
        m.height = o.height;
        m.fps = o.fps;
        m.crf = o.crf;
        m.music = musicData;
        m.musicSize = musicSize;
        m.audioFrom = brixMusicFrameAt((double)first / o.fps);
        long long audioEnd = brixMusicFrameAt((double)end / o.fps);
        // The audio ends with the last frame's time, but never past the music.
        m.audioTo = audioEnd < musicFrames ? audioEnd : musicFrames;
        if (o.framesDir) {
            std::error_code ignored;
            std::filesystem::create_directories(o.framesDir, ignored);
        }
        std::string error;
        r.writer = mediaOpen(m, &error);
        if (!r.writer) {
            fprintf(stderr, "sorven02: %s: %s\n", r.target.c_str(), error.c_str());
            brixReaderClose(reader);
            return RECORD_FAILED;
        }
        // Each picture holds four bytes a pixel, as brixReadPixels writes them: three buffers of
        // 1920x1080 take about 25 MB.
        r.queue.buffers.assign(QUEUE_DEPTH,
                               std::vector<unsigned char>((size_t)o.width * o.height * 4));
        for (int b = 0; b < QUEUE_DEPTH; b++)
            r.queue.freeBuffers.push_back(b);
        r.encoder = std::thread(encodeLoop, &r);
        // Only now is there an encoder for a fatal error to finish.
        active = &r;
    }

    // The analysis runs from the start of the music, so that the beat counts at the first
    // frame are those of the show played from the start.
    brixResetSpectrumAnalysis();
    for (int b = 0; b < BAND_COUNT; b++)
        beatHeld[b] = 1;
    brixAnalyzeAt(brixMusicFrameAt((double)first / o.fps), spectrumFromReader, reader);
    Progress bar{progress && sysStderrIsTerminal() != 0, sysMilliseconds()};
    RecordEnd result = RECORD_DONE;
    for (long long i = first; i < end; i++) {
        // Checked before each frame, so an interruption ends after the frame in hand.
        if (stopRequests > 0) {
            result = RECORD_INTERRUPTED;
            break;
        }
        if (r.failed) {
            result = RECORD_FAILED;
            break;
        }
        double seconds = (double)i / o.fps;
        brixAnalyzeAt(brixMusicFrameAt(seconds), spectrumFromReader, reader);
        renderShowFrameAt((float)(seconds * showBpm / 960.0));
        brixCheckGLError();
        if (encode) {
            // May block until the encoder hands a buffer back.
            int b = r.queue.takeFree();
            brixReadPixels(0, 0, o.width, o.height, 4, 1, r.queue.buffers[(size_t)b].data());
            r.queue.putReady(b);
        } else {
            brixFinish();
        }
        stats->frames = i - first + 1;
        if (progress) bar.show(stats->frames, stats->totalFrames, false);
    }
    if (encode) {
        // Cleared before finishing, so a fatal error during the close does not run closeOnFatal on
        // this stack-held recording.
        active = nullptr;
        // A close that fails or an encoder failure turns any result into a failure; an interrupted
        // recording is closed as incomplete.
        if (!finishRecording(&r, result == RECORD_DONE) || r.failed) result = RECORD_FAILED;
        // The frames that reached the output, which can be fewer than were rendered.
        stats->frames = r.written;
    }
    stats->seconds = (sysMilliseconds() - bar.startMs) / 1000.0;
    if (progress && result == RECORD_DONE) bar.show(stats->frames, stats->totalFrames, true);
    // Ends the line the "\r" reports kept rewriting.
    if (progress && bar.terminal && result != RECORD_DONE) fprintf(stderr, "\n");
    if (result == RECORD_FAILED && encode) {
        if (!r.error.empty())
            fprintf(stderr, "sorven02: %s: %s\n", r.target.c_str(), r.error.c_str());
        sayWhatWasWritten(r, "the recording failed");
    }
    if (result == RECORD_INTERRUPTED && encode) sayWhatWasWritten(r, "interrupted");
    brixReaderClose(reader);
    return result;
}

int recordMain(const RecordOptions& o) {
    // Before the content is built: without its libraries nothing could be written.
    std::string why;
    // Checked before recordPrepare, so without libav no GL context is opened and no content is
    // built.
    if (!mediaLoadLibraries(&why)) {
        fprintf(stderr, "sorven02: cannot record without libav: %s\n", why.c_str());
        return 1;
    }
    // Installed before preparing, so a stop request during the content build is seen below and
    // nothing is written.
    sysCatchStopRequests(&stopRequests);
    brixLocateDatafile();
    if (!recordPrepare(o)) return 1;
    if (stopRequests > 0) {
        fprintf(stderr, "interrupted before the first frame: nothing written\n");
        return 130;
    }
    RecordStats stats;
    RecordEnd end = recordFrames(o, 1, 1, &stats);
    if (end == RECORD_DONE)
        fprintf(stderr, "wrote %s: %lld frames, %.2f s, %dx%d at %d frames/s\n",
                o.output ? o.output : o.framesDir, stats.frames, (double)stats.frames / o.fps,
                o.width, o.height, o.fps);
    // 130 for an interruption, 1 for any failure, 0 when every frame was written.
    return end == RECORD_DONE ? 0 : end == RECORD_INTERRUPTED ? 130 : 1;
}
