// Measures a recording of the show as a viewer sees it (see viewing.h).
//
//   viewcheck [--fps N] [--from S] [--series FILE] [--check] RECORDING
//
// RECORDING: a video file (decoded with ffmpeg; its own frame rate unless --fps is
// given) or a folder of numbered PNG pictures as `sorven02 --record --frames DIR` writes
// them (30 fps unless --fps is given). --from: the music time of the first frame, for a
// recording made with --from. --series writes each frame's time, mean luma and bright
// fraction as tab-separated text. --check exits with 1 when a limit is exceeded.
#include "viewing.h"

#include "lib/image_io.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Prints the synopsis and exits with status 2, the same status main uses for missing or unreadable
// input.
void usage() {
    fprintf(stderr, "usage: viewcheck [--fps N] [--from S] [--series FILE] [--check] "
                    "VIDEO|FRAME-FOLDER\n");
    exit(2);
}

// Wraps a path in single quotes for the shell and turns each embedded quote into '\'' (close,
// escaped quote, reopen), so a path with spaces or quotes stays one argument to ffprobe and
// ffmpeg.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Only .png and .PNG files are measured. They are ordered by a plain string sort of the full
// paths, so frames are in time order only when their numbers sort as text, as equal-width
// zero-padded names do.
bool readFolder(const std::string& dir, double brightLuma,
                std::vector<viewing::FrameMeasure>& out) {
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        std::string ext = e.path().extension().string();
        if (ext == ".png" || ext == ".PNG") names.push_back(e.path().string());
    }
    if (ec) {
        fprintf(stderr, "viewcheck: cannot read the folder %s: %s\n", dir.c_str(),
                ec.message().c_str());
        return false;
    }
    if (names.empty()) {
        fprintf(stderr, "viewcheck: no PNG pictures in %s\n", dir.c_str());
        return false;
    }
    std::sort(names.begin(), names.end());
    // One pixel buffer is reused for every picture; each picture still reports its own width and
    // height.
    std::vector<unsigned char> pixels;
    for (const std::string& name : names) {
        int w = 0, h = 0;
        if (!readImage(name, &pixels, &w, &h, 3)) {
            fprintf(stderr, "viewcheck: cannot read the picture %s\n", name.c_str());
            return false;
        }
        out.push_back(viewing::measureFrame(pixels.data(), w, h, 3, brightLuma));
    }
    return true;
}

bool readVideo(const std::string& path, double brightLuma, double* fps,
               std::vector<viewing::FrameMeasure>& out) {
    // ffprobe prints one line such as 1920,1080,30000/1001 for the first video stream; all four
    // fields must parse and be positive. That rate gives 29.97 fps, used only when --fps set none.
    std::string probe = "ffprobe -v error -select_streams v:0 -show_entries "
                        "stream=width,height,r_frame_rate -of csv=p=0 " +
                        quoted(path) + " 2>/dev/null";
    FILE* p = popen(probe.c_str(), "r");
    int w = 0, h = 0, num = 0, den = 1;
    bool probed = p && fscanf(p, "%d,%d,%d/%d", &w, &h, &num, &den) == 4;
    if (p) pclose(p);
    if (!probed || w <= 0 || h <= 0 || num <= 0 || den <= 0) {
        fprintf(stderr, "viewcheck: %s is no video that ffprobe can read\n", path.c_str());
        return false;
    }
    if (*fps <= 0.0) *fps = (double)num / den;
    std::string decode =
        "ffmpeg -v error -nostdin -i " + quoted(path) + " -f rawvideo -pix_fmt rgb24 -";
    p = popen(decode.c_str(), "r");
    if (!p) {
        fprintf(stderr, "viewcheck: cannot start ffmpeg\n");
        return false;
    }
    std::vector<unsigned char> frame((size_t)w * h * 3);
    while (fread(frame.data(), 1, frame.size(), p) == frame.size())
        out.push_back(viewing::measureFrame(frame.data(), w, h, 3, brightLuma));
    // A nonzero exit from ffmpeg fails the run even when some frames were measured.
    if (pclose(p) != 0 || out.empty()) {
        fprintf(stderr, "viewcheck: ffmpeg could not decode %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    double fps = 0.0, from = 0.0;
    bool check = false;
    const char* series = nullptr;
    const char* input = nullptr;
    for (int i = 1; i < argc; i++) {
        char* end = nullptr;
        // strtod must consume the whole argument, and the negated comparisons also reject NaN. An
        // option given last without its value falls through to the dash branch and so to usage.
        if (!strcmp(argv[i], "--fps") && i + 1 < argc) {
            fps = strtod(argv[++i], &end);
            if (*end || !(fps > 0.0)) usage();
        } else if (!strcmp(argv[i], "--from") && i + 1 < argc) {
            from = strtod(argv[++i], &end);
            if (*end || !(from >= 0.0)) usage();
        } else if (!strcmp(argv[i], "--series") && i + 1 < argc) {
            series = argv[++i];
        } else if (!strcmp(argv[i], "--check")) {
            check = true;
        } else if (argv[i][0] == '-' || input) {
            usage();
        } else {
            input = argv[i];
        }
    }
    if (!input) usage();

    viewing::Limits limits;
    std::vector<viewing::FrameMeasure> frames;
    std::error_code ec;
    bool ok;
    if (std::filesystem::is_directory(input, ec)) {
        if (fps <= 0.0) fps = 30.0;
        ok = readFolder(input, limits.brightLuma, frames);
    } else if (std::filesystem::exists(input, ec)) {
        ok = readVideo(input, limits.brightLuma, &fps, frames);
    } else {
        fprintf(stderr, "viewcheck: %s does not exist\n", input);
        return 2;
    }
    if (!ok) return 2;

    if (series) {
        FILE* f = fopen(series, "w");
        if (!f) {
            fprintf(stderr, "viewcheck: cannot write %s\n", series);
            return 2;
        }
        fprintf(f, "seconds\tluma\tbright\n");
        // Times are music time: with --from 10 at 30 fps, frame 45 is written as 11.5000.
        for (size_t i = 0; i < frames.size(); i++)
            fprintf(f, "%.4f\t%.3f\t%.5f\n", from + i / fps, frames[i].luma,
                    frames[i].brightFraction);
        if (fclose(f) != 0) {
            fprintf(stderr, "viewcheck: cannot write %s\n", series);
            return 2;
        }
    }
    viewing::Report report = viewing::analyse(frames, fps, from, limits);
    viewing::printReport(stdout, report, limits);
    bool pass = report.darkOk(limits) && report.flashOk() && report.brightOk(limits);
    // Exit 1 only with --check and a failed limit; without --check the report is printed and the
    // exit is 0 whatever it says.
    return check && !pass ? 1 : 0;
}
