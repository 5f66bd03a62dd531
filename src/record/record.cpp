// The recorder. Nothing in it depends on how fast the machine is: frame i shows music time
// i / fps exactly, with the analysis the live show has at that moment, so a recording is
// the show as it plays on a machine that keeps up, and the same on every machine.
#include "record/record.h"
#include "app/options.h"

#include <atomic>
#include <cerrno>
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
#include "app/dialog.h"
#include "record/encode.h"
#include "audio/music.h"
#include "audio/reader.h"
#include "core/error.h"
#include "core/hooks.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "render/state.h"
#include "render/glerror.h"
#include "render/glext.h"
#include "render/limits.h"
#include "show/content.h"
#include "show/timeline.h"

// ---------------------------------------------------------------------------------------
// Options.

// Raised by a request to stop (Ctrl-C, SIGTERM): the recording ends after the frame in
// hand, with a file that plays to its last frame.
static std::atomic<int> stopRequests{0};

namespace {

// Numbers are written plainly: digits (and one decimal point for seconds), nothing that
// strtol and strtod would also take, such as blanks, signs, hexadecimal or exponents.
bool plainNumber(const char* text, bool decimals) {
    int digits = 0, points = 0;
    for (const char* c = text; *c; c++) {
        if (*c >= '0' && *c <= '9')
            digits++;
        else if (*c == '.' && decimals && points == 0)
            points++;
        else
            return false;
    }
    return digits > 0;
}

bool parseInt(const char* text, int low, int high, int* out) {
    if (!plainNumber(text, false)) return false;
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high) return false;
    *out = (int)v;
    return true;
}

bool parseSeconds(const char* text, double* out) {
    if (!plainNumber(text, true)) return false;
    char* end = nullptr;
    double v = strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(v) || v < 0.0) return false;
    *out = v;
    return true;
}

enum { H264_MAX_BLOCKS = 139264 }; // level 6.2's largest frame, in 16x16 macroblocks

// The first frame at or after a moment: frame i shows music time i / fps.
long long frameAt(double seconds, int fps) {
    return (long long)ceil(seconds * fps - 1e-9);
}

bool hasSuffix(const char* text, const char* suffix) {
    size_t n = strlen(text), m = strlen(suffix);
    return n > m && strcasecmp(text + n - m, suffix) == 0;
}

int applyRecord(RecordOptions* o, const char* value, const char** error) {
    if (!hasSuffix(value, ".mp4") && !hasSuffix(value, ".mkv")) {
        *error = "--record: the file must end in .mp4 or .mkv";
        return 0;
    }
    o->output = value;
    return 1;
}

int applyFrames(RecordOptions* o, const char* value, const char** error) {
    // An empty name would put the pictures into the working directory's root, or "/".
    if (!value[0]) {
        *error = "--frames: the name of a folder, not an empty one";
        return 0;
    }
    o->framesDir = value;
    return 1;
}

int applyOverwrite(RecordOptions* o, const char*, const char**) {
    o->overwrite = 1;
    return 1;
}

int applySize(RecordOptions* o, const char* value, const char** error) {
    int w = 0, h = 0;
    // H.264's 4:2:0 pictures need even sides.
    if (!brixParseSize(value, &w, &h) || w < 16 || h < 16 || w > 8192 || h > 8192 || w % 2 ||
        h % 2) {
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

const RecordOptionInfo recordOptionTable[] = {
    {"--record", "FILE",
     "record the show into FILE (.mp4: H.264 + AAC, .mkv: H.264 + the "
     "music's Vorbis), without a window",
     applyRecord},
    {"--frames", "DIR", "record numbered PNG pictures into DIR instead of a video", applyFrames},
    {"--size", "WxH", "size of the recording (default 1920x1080)", applySize},
    {"--fps", "N", "frames a second of the recording (default 60)", applyFps},
    {"--aspect", "4:3|16:10|16:9",
     "screen shape the picture is letterboxed into (default: the size's own, square pixels)",
     applyAspect},
    {"--from", "S", "start at S seconds of music (default 0)", applyFrom},
    {"--to", "S", "end at S seconds of music (default: the end)", applyTo},
    {"--crf", "N", "H.264 quality, 0 best to 51 (default 20)", applyCrf},
    {"--overwrite", nullptr, "with --frames: replace the pictures the folder already holds",
     applyOverwrite},
};
const int recordOptionCount = (int)(sizeof recordOptionTable / sizeof recordOptionTable[0]);

int checkRecordOptions(const RecordOptions& o, const char** error) {
    if (!o.output == !o.framesDir) {
        *error = o.output ? "--record and --frames: one or the other"
                          : "the recording options need --record FILE or --frames DIR";
        return 0;
    }
    if (o.to >= 0.0 && o.to <= o.from) {
        *error = "--to must be after --from";
        return 0;
    }
    if (o.to >= 0.0 && frameAt(o.to, o.fps) <= frameAt(o.from, o.fps)) {
        *error = "--from and --to hold no frame at this --fps: nothing to record";
        return 0;
    }
    // Past the largest H.264 level a picture is not one that players take; x264 encodes it
    // anyway, with gigabytes of buffers.
    long long blocks = (long long)((o.width + 15) / 16) * ((o.height + 15) / 16);
    if (o.output && blocks > H264_MAX_BLOCKS) {
        *error = "--size: larger than H.264 allows (139264 blocks of 16x16, such as 8192x4352)";
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Frames between the renderer and the encoder thread.

namespace {

enum { QUEUE_DEPTH = 3 }; // pictures in flight: one rendered, one read, one encoded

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
    std::atomic<long long> written{0}; // frames in the output
    std::atomic<bool> failed{false};
    std::string error; // why, once failed is set (written by the encoder thread)
    bool finished = false;
};

void* musicData = nullptr;
int musicSize = 0;
Recording* active = nullptr; // the recording a fatal error must close

void encodeLoop(Recording* r) {
    for (;;) {
        int b = r->queue.takeReady();
        if (b < 0) break;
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
    if (r->finished) return 1;
    r->finished = true;
    r->queue.close();
    if (r->encoder.joinable()) r->encoder.join();
    if (!r->writer) return 1;
    std::string error;
    int ok = mediaClose(r->writer, complete && !r->failed, &error);
    r->writer = nullptr;
    if (!ok && !r->failed) {
        r->error = error;
        r->failed = true;
    }
    return ok;
}

bool isPicturesName(const std::string& name) {
    // Six digits and ".png", or the same with ".part" (a picture cut while being written).
    if (name.size() < 10 || name.compare(6, 4, ".png") != 0) return false;
    if (name.size() != 10 && name.substr(10) != ".part") return false;
    for (int i = 0; i < 6; i++)
        if (name[(size_t)i] < '0' || name[(size_t)i] > '9') return false;
    return true;
}

// Says what the output holds, once it is closed: a video file is read back first, and its
// frames are those a player shows, from the first to the first gap. A file that holds no
// frame that plays is removed (a device or other special file is left alone).
void sayWhatWasWritten(const Recording& r, const char* why) {
    const char* target = r.target.c_str();
    if (r.options.framesDir) {
        long long n = r.written;
        if (n == 0)
            fprintf(stderr, "%s: nothing written\n", why);
        else
            fprintf(stderr,
                    "%s: %s holds the first %lld pictures (%.2f s), 000000.png to %06lld.png\n",
                    why, target, n, (double)n / r.options.fps, n - 1);
        return;
    }
    long long n = 0;
    std::string error;
    if (r.written > 0 && mediaVerify(target, r.options.fps, &n, &error) && n > 0) {
        fprintf(stderr, "%s: %s holds the first %lld frames (%.2f s) and plays up to there\n", why,
                target, n, (double)n / r.options.fps);
        return;
    }
    std::error_code failed;
    bool removed =
        std::filesystem::is_regular_file(target, failed) && std::filesystem::remove(target, failed);
    if (r.written == 0)
        fprintf(stderr, "%s: nothing written (%s %s)\n", why, target,
                removed ? "removed" : "left as it is");
    else
        fprintf(stderr, "%s: nothing in %s plays (%s), %s\n", why, target,
                hasSuffix(target, ".mp4") ? "no index, without which an MP4 does not play"
                : error.empty()           ? "not one whole frame"
                                          : error.c_str(),
                removed ? "so it was removed" : "and it was left as it is");
}

// A fatal error anywhere in the show's code: the frames already rendered still make a
// file that plays.
void closeOnFatal() {
    Recording* r = active;
    active = nullptr;
    if (!r) return;
    fprintf(stderr, "\n");
    finishRecording(r, 0);
    sayWhatWasWritten(*r, "the recording stopped early");
}

void printToStderr(const char* text, const char* caption, int) {
    fprintf(stderr, "%s: %s\n", caption, text);
}

void spectrumFromReader(void* reader, long long end, float* bins) {
    brixReaderSpectrumAt((MusicReader*)reader, end, bins);
}

std::string minutesAndSeconds(double seconds) {
    int s = (int)(seconds + 0.5);
    char text[32];
    snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    return text;
}

struct Progress {
    // The rate is that of the last RATE_WINDOW_MS: the show's scenes differ in cost, and
    // one frame's time would make the estimate jump.
    enum { RATE_WINDOW_MS = 10000, SAMPLE_MS = 100 };
    struct Sample {
        double ms;
        long long done;
    };

    bool terminal = false;
    double startMs = 0.0;
    double lastMs = -1e9;
    std::deque<Sample> samples;

    void show(long long done, long long total, bool last) {
        double now = sysMilliseconds();
        if (samples.empty() || now - samples.back().ms >= SAMPLE_MS)
            samples.push_back(Sample{now, done});
        while (samples.size() > 2 && now - samples[1].ms >= RATE_WINDOW_MS)
            samples.pop_front();
        // Four times a second on a terminal, every five seconds into a log.
        if (!last && now - lastMs < (terminal ? 250.0 : 5000.0)) return;
        lastMs = now;
        Sample from = samples.size() > 1 ? samples.front() : Sample{startMs, 0};
        double span = (now - from.ms) / 1000.0;
        double fps = span > 0.0 ? (done - from.done) / span : 0.0;
        if (last) fps = now > startMs ? done / ((now - startMs) / 1000.0) : 0.0;
        double left = fps > 0.0 ? (total - done) / fps : 0.0;
        fprintf(stderr, "%sframe %lld of %lld (%d%%), %.1f frames/s, %s left%s",
                terminal ? "\r" : "", done, total, (int)(100 * done / (total ? total : 1)), fps,
                minutesAndSeconds(left).c_str(), terminal && !last ? "   " : "\n");
        fflush(stderr);
    }
};

// Before anything is built: the output can be made where it was asked for. Returns -1
// when it can, else the exit code, with the reason said.
int checkOutput(const RecordOptions& o) {
    namespace fs = std::filesystem;
    std::error_code failed;
    if (o.output) {
        bool existed = fs::exists(o.output, failed);
        FILE* f = fopen(o.output, "ab");
        if (!f) {
            fprintf(stderr, "sorven02: %s: %s\n", o.output, strerror(errno));
            return 1;
        }
        fclose(f);
        if (!existed) remove(o.output);
        return -1;
    }
    const char* dir = o.framesDir;
    fs::create_directories(dir, failed);
    if (!fs::is_directory(dir, failed)) {
        fprintf(stderr, "sorven02: %s: %s\n", dir,
                failed ? failed.message().c_str() : "not a folder");
        return 1;
    }
    // Pictures of an earlier recording would be taken for this one's (those past its end
    // stay), so they go only when the user says so.
    std::vector<fs::path> old;
    for (fs::directory_iterator it(dir, failed), end; !failed && it != end; it.increment(failed))
        if (isPicturesName(it->path().filename().string())) old.push_back(it->path());
    if (failed) {
        fprintf(stderr, "sorven02: %s: %s\n", dir, failed.message().c_str());
        return 1;
    }
    if (!old.empty() && !o.overwrite) {
        fprintf(stderr,
                "sorven02: %s already holds pictures (%zu, such as %s); --overwrite replaces "
                "them\n",
                dir, old.size(), old.front().filename().string().c_str());
        return 2;
    }
    for (const fs::path& p : old) {
        if (!fs::remove(p, failed) && failed) {
            fprintf(stderr, "sorven02: %s: %s\n", p.string().c_str(), failed.message().c_str());
            return 1;
        }
    }
    // A folder that takes no file says so now, not after the loading.
    std::string probe = (fs::path(dir) / "000000.png.part").string();
    FILE* f = fopen(probe.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "sorven02: %s: %s\n", dir, strerror(errno));
        return 1;
    }
    fclose(f);
    remove(probe.c_str());
    return -1;
}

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
    // The GL's limits from a small context first: a size past them would allocate
    // gigabytes before it failed.
    if (!sysOpenHeadless(16, 16, 0)) {
        fprintf(stderr, "sorven02: no GL context for the recording\n");
        return 0;
    }
    char why[256];
    if (!brixScreenFits(brixGLSizeLimits(), o.width, o.height, why, (int)sizeof why)) {
        fprintf(stderr, "sorven02: --size: %s\n", why);
        return 0;
    }
    // Without --aspect the pixels are square, as a player shows them and as in a window of
    // the same size: bars above and below a size taller than 16:9, beside a wider one.
    float aspect = o.aspect > 0.0f ? o.aspect : brixWindowAspect(o.width, o.height);
    if (!brixOpenHeadless(o.width, o.height, aspect)) {
        fprintf(stderr, "sorven02: no GL context of %dx%d for the recording\n", o.width, o.height);
        return 0;
    }
    buildShowContent();
    showStarted = 1;
    musicBpm = showBpm;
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
    const double musicSeconds = (double)musicFrames / 44100.0;
    const double to = o.to < 0.0 || o.to > musicSeconds ? musicSeconds : o.to;
    // Frame i shows music time i / fps: the frames from `from` up to, not including, `to`.
    const long long first = frameAt(o.from, o.fps);
    const long long end = frameAt(to, o.fps);
    if (end <= first) {
        fprintf(stderr, "sorven02: --from %.3f: no frame of the music (%.3f s) from there%s\n",
                o.from, musicSeconds, o.to >= 0.0 ? " to --to" : "");
        brixReaderClose(reader);
        return RECORD_REFUSED;
    }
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
        m.audioTo = audioEnd < musicFrames ? audioEnd : musicFrames;
        std::string error;
        r.writer = mediaOpen(m, &error);
        if (!r.writer) {
            fprintf(stderr, "sorven02: %s: %s\n", r.target.c_str(), error.c_str());
            // A file opened before the failure holds no frame.
            sayWhatWasWritten(r, "the recording failed");
            brixReaderClose(reader);
            return RECORD_FAILED;
        }
        r.queue.buffers.assign(QUEUE_DEPTH,
                               std::vector<unsigned char>((size_t)o.width * o.height * 4));
        for (int b = 0; b < QUEUE_DEPTH; b++)
            r.queue.freeBuffers.push_back(b);
        r.encoder = std::thread(encodeLoop, &r);
        active = &r;
    }

    // The analysis runs from the start of the music, so that the beat counts at the first
    // frame are those of the show played from the start.
    brixResetSpectrumAnalysis();
    for (int b = 0; b < BAND_COUNT; b++)
        beatHeld[b] = 1;
    brixAnalyzeAt(brixMusicFrameAt((double)first / o.fps), spectrumFromReader, reader);
    Progress bar;
    bar.terminal = progress && sysStderrIsTerminal() != 0;
    bar.startMs = sysMilliseconds();
    RecordEnd result = RECORD_DONE;
    for (long long i = first; i < end; i++) {
        if (stopRequests > 0) {
            result = RECORD_INTERRUPTED;
            break;
        }
        if (r.failed) {
            result = RECORD_FAILED;
            break;
        }
        // The recorder's clock: frame i at exactly i / fps seconds of the music.
        double seconds = (double)i / o.fps;
        MusicMoment moment = {(float)(seconds * showBpm / 960.0), brixMusicFrameAt(seconds),
                              spectrumFromReader, reader};
        renderShowFrame(moment);
        brixCheckGLError();
        if (encode) {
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
        active = nullptr;
        if (!finishRecording(&r, result == RECORD_DONE) || r.failed) result = RECORD_FAILED;
        stats->frames = r.written;
    }
    stats->seconds = (sysMilliseconds() - bar.startMs) / 1000.0;
    if (progress && result == RECORD_DONE) bar.show(stats->frames, stats->totalFrames, true);
    if (progress && bar.terminal && result != RECORD_DONE) fprintf(stderr, "\n");
    if (result == RECORD_FAILED && encode) {
        if (!r.error.empty())
            fprintf(stderr, "sorven02: %s: %s\n", r.target.c_str(), r.error.c_str());
        sayWhatWasWritten(r, "the recording failed");
    }
    if (result == RECORD_INTERRUPTED && encode)
        sayWhatWasWritten(r, r.written > 0 ? "interrupted" : "interrupted before the first frame");
    if (result == RECORD_DONE && encode && o.output) {
        // A file that does not read back as written is no recording, whatever the writes said.
        long long n = 0;
        std::string error;
        if (!mediaVerify(o.output, o.fps, &n, &error) || n != r.written) {
            if (error.empty())
                error = "reads back with " + std::to_string(n) + " of its " +
                        std::to_string(r.written) + " frames";
            fprintf(stderr, "sorven02: %s: %s\n", o.output, error.c_str());
            sayWhatWasWritten(r, "the recording failed");
            result = RECORD_FAILED;
        }
    }
    brixReaderClose(reader);
    return result;
}

int recordMain(const RecordOptions& o) {
    // A closed stderr (a progress line into a pipe whose reader has gone) is no reason to
    // leave a file without its index.
    sysIgnoreBrokenPipe();
    // Before the content is built: without its libraries nothing could be written.
    std::string why;
    if (!mediaLoadLibraries(&why)) {
        fprintf(stderr, "sorven02: cannot record without libav: %s\n", why.c_str());
        return 1;
    }
    int refused = checkOutput(o);
    if (refused >= 0) return refused;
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
    switch (end) {
    case RECORD_DONE:
        return 0;
    case RECORD_INTERRUPTED:
        return 130;
    case RECORD_REFUSED:
        return 2;
    default:
        return 1;
    }
}
