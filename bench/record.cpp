// What recording costs over rendering alone: the same frames of the show rendered headless
// without encoding, then recorded into an MP4 (read back, converted and encoded with the
// music on the encoder thread), alternating, several runs each in one process; the
// medians in frames per second and their ratio. The target: recording takes at most 1.15
// times as long as rendering.
//
//   record [--runs N] [--seconds S] [WxH ...]   (default 1280x720 and 640x360; run in the
//                                                build directory: it reads datafile.dat)
//
// One size per process (the show's content is built for one screen size), so with several
// sizes the program runs itself once per size.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "record/record.h"

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

int benchOneSize(int width, int height, int runs, double seconds) {
    RecordOptions o;
    o.width = width;
    o.height = height;
    o.fps = 60;
    // From pattern 20: a middle scene with the glow and the tile field, the heaviest part.
    o.from = 96.0;
    o.to = o.from + seconds;
    std::filesystem::create_directories("test-output");
    o.output = "test-output/bench_record.mp4";
    if (!recordPrepare(o)) return 1;
    std::vector<double> render, record;
    for (int run = 0; run < runs; run++) {
        RecordStats stats;
        if (recordFrames(o, 0, 0, &stats) != RECORD_DONE) return 1;
        render.push_back(stats.frames / stats.seconds);
        if (recordFrames(o, 1, 0, &stats) != RECORD_DONE) return 1;
        record.push_back(stats.frames / stats.seconds);
        printf("  %dx%d run %d: render %.1f frames/s, record %.1f frames/s\n", width, height,
               run + 1, render.back(), record.back());
        fflush(stdout);
    }
    double r = median(render), e = median(record);
    printf("%dx%d, %d frames, median of %d: render %.1f frames/s, record %.1f frames/s, "
           "recording costs %.3fx (target <= 1.15)\n",
           width, height, (int)(seconds * 60 + 0.5), runs, r, e, r / e);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 3;
    double seconds = 1.0;
    std::vector<std::string> sizes;
    bool one = false;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = atof(argv[++i]);
        else if (!strcmp(argv[i], "--one"))
            one = true;
        else
            sizes.push_back(argv[i]);
    }
    if (sizes.empty()) sizes = {"1280x720", "640x360"};
    if (one || sizes.size() == 1) {
        int w, h;
        if (sscanf(sizes[0].c_str(), "%dx%d", &w, &h) != 2 || runs < 1) {
            fprintf(stderr, "usage: record [--runs N] [--seconds S] [WxH ...]\n");
            return 2;
        }
        return benchOneSize(w, h, runs, seconds);
    }
    int failed = 0;
    for (const std::string& size : sizes) {
        std::string command = std::string(argv[0]) + " --one --runs " + std::to_string(runs) +
                              " --seconds " + std::to_string(seconds) + " " + size;
        fflush(stdout);
        failed |= system(command.c_str()) != 0;
    }
    return failed;
}
