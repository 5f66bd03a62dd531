// The recorder: the show rendered headless, frame by frame at exact music times, into a
// video file with the music (or a folder of pictures).
#pragma once

#include <cstdio>

struct RecordOptions {
    const char* output = nullptr;    // --record FILE: .mp4 or .mkv
    const char* framesDir = nullptr; // --frames DIR: numbered PNGs instead of a video
    int width = 1920, height = 1080;
    int fps = 60;
    // Of the screen the picture is letterboxed into; 0: the size's own (square pixels, as
    // a player shows them), which is 16:9 at the default size.
    float aspect = 0.0f;
    double from = 0.0; // seconds of music
    double to = -1.0;  // seconds of music; negative: to the end
    int crf = 20;
    int overwrite = 0; // --overwrite: the pictures a --frames folder holds are replaced
};

// One recorder option: its name, the word its value is shown as in the usage text (null:
// the option takes no value, and `apply` gets an empty one), what it does, and how its
// value is taken (0 and *error set when the value is not valid).
struct RecordOptionInfo {
    const char* name;
    const char* value;
    const char* help;
    int (*apply)(RecordOptions* options, const char* value, const char** error);
};
extern const RecordOptionInfo recordOptionTable[];
extern const int recordOptionCount;

// After every option: 1 when the options make one recording, else 0 with *error set.
int checkRecordOptions(const RecordOptions& options, const char** error);

// RECORD_REFUSED: nothing to record (the range holds no frame of the music); nothing is
// rendered or written.
enum RecordEnd { RECORD_DONE, RECORD_INTERRUPTED, RECORD_FAILED, RECORD_REFUSED };

struct RecordStats {
    long long frames;      // frames written (rendered, when measuring)
    long long totalFrames; // frames the recording was to have
    double seconds;        // wall-clock time of the frames
};

// The show without a window: a hidden context of the options' size and the show's
// content built in it. 0 on failure.
int recordPrepare(const RecordOptions& options);
// Renders the frames of the options' range, each at its exact music time with the analysis
// of that moment, and writes them (encoding on a thread of its own, overlapping the
// rendering). With `encode` 0 the frames are only rendered, for measuring. A progress line
// goes to stderr when `progress` is set. Ends early on an interrupt.
RecordEnd recordFrames(const RecordOptions& options, int encode, int progress, RecordStats* stats);
// The whole recording for the command line: set-up, frames, the closing message, which
// tells only what the output was read back to hold. Returns the exit code: 0 done, 1
// failed, 2 refused (nothing to record, or a frames folder in use), 130 interrupted.
int recordMain(const RecordOptions& options);
