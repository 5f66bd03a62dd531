// Time per frame of every section of the show, rendered headless on the machine's GL
// (llvmpipe here) through the show's own frame code. Each frame ends with glFinish, so the
// GL really did the work inside the measured span; both the process's CPU time (every
// thread, the driver's included) and the wall time are taken, and the medians reported.
// Band levels are fixed mid-range values so that every run draws the same pictures.
//
// Options: --help, or `usage` below.
//
// Sections run one after another in each repetition, as they follow each other in the
// show; --no-heap-tuning shows what the fixed thresholds save in that case.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/app.h"
#include "audio/music.h"
#include "core/math.h"
#include "core/settings.h"
#include "devtools/overlay.h"
#include "platform/platform.h"
#include "render/frame.h"
#include "render/glerror.h"
#include "render/glext.h"
#include "render/passes.h"
#include "render/renderer.h"
#include "render/state.h"
#include "show/content.h"
#include "show/timeline.h"

// Printed for --help and appended to the unknown-option error. Options are read left to right, so
// a later option overrides --hd: "--hd --samples 4" ends with 4 samples.
static const char usage[] =
    "usage: show_fps [options]          (run in the build directory: it reads datafile.dat)\n"
    "  --size WxH        window size (640x480)\n"
    "  --aspect W:H      monitor aspect chosen in the dialog (4:3)\n"
    "  --samples N       multisample samples, 0 for none (4: the dialog's default)\n"
    "  --hd              short for --size 1280x720 --aspect 16:9 --samples 0\n"
    "  --warmup N        frames drawn and not counted before each section (3)\n"
    "  --frames N        frames counted per repetition (8)\n"
    "  --reps N          repetitions of every section, one pass over all sections each (3)\n"
    "  --sections a,b    only these sections (names as printed; default: all, in show order)\n"
    "  --reference       the literal pass sequence instead of the lean one\n"
    "  --no-heap-tuning  glibc's own malloc thresholds (no fixed values at start-up)\n"
    "  --trace           end every frame with a frame marker (GL_GREMEDY_frame_terminator,\n"
    "                    which apitrace offers), so a trace of this run splits into frames;\n"
    "                    scripts/bench-floor.sh replays such traces beside our own timing\n"
    "  --renderer R      fixed, shader or auto (BRIX_RENDERER, else auto); the backend\n"
    "                    drawing is printed in the header line\n"
    "  --beside          both backends in one run, each section drawn by the fixed one and\n"
    "                    then the shader one in every repetition; prints both medians and\n"
    "                    their ratio (shader / fixed)\n"
    "  --clamp-beside    the shader backend twice in one run, each section drawn with the\n"
    "                    GL's own GL_CLAMP and then with the programs drawing its border (as\n"
    "                    on WebGL); prints both medians and their ratio (programs / GL)\n"
    "  --list            print the section names and exit\n";

namespace {

// One timed part of the show. t is the time passed to renderShowFrameAt for its first counted
// frame, and n2 is written into beatCount[2] before every one of its frames.
struct Section {
    const char* name;
    float t;
    int n2;
};

// Every part of the show: the opening with its logo and credits, the four middle scenes
// (picked by the band-2 beat count), the tile field over each of them, and the closing,
// which always has the tile field too.
const Section sections[] = {
    {"opening", 1.0f, 0},
    {"logo", 3.0f, 0},
    {"credits", 5.0f, 0},
    {"aargh", 10.0f, 0},
    {"treehand", 10.0f, 40},
    {"woodhead", 10.0f, 80},
    {"twirlface", 10.0f, 120},
    {"tiles-aargh", 24.0f, 0},
    {"tiles-treehand", 24.0f, 40},
    {"tiles-woodhead", 24.0f, 80},
    {"tiles-twirlface", 24.0f, 120},
    {"closing+tiles", 28.0f, 0},
};
// Twelve entries; sizes each backend's per-section sample vectors and bounds the report loops.
const int sectionCount = (int)(sizeof sections / sizeof sections[0]);

// Returns 0 for an empty vector. An even count averages the two middle values: 3 repetitions of 8
// frames give 24 samples and the mean of sorted [11] and [12].
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Converts clock ticks to milliseconds. Each frame is bracketed by two of these calls, so the
// difference is the CPU spent on it.
double cpuMilliseconds() {
    return (double)std::clock() * 1000.0 / CLOCKS_PER_SEC;
}

// Stays null unless --trace found the extension's entry point. framesDrawn counts every drawFrame
// call, warm-up frames included, so framesDrawn - 1 is the frame's index in a trace.
typedef void (*FrameTerminator)();
FrameTerminator frameTerminator = nullptr;
int framesDrawn = 0;

// Band levels and beatCount[2] are set on every call, not once, so each section's n2 holds even
// right after another section drew with a different one. brixFinish runs before the terminator and
// before the caller reads its clocks, so the GL work falls inside the span.
void drawFrame(const Section& s, float t) {
    bandLevel[0] = 1.5f;
    bandLevel[1] = 1.2f;
    bandLevel[2] = 0.9f;
    bandLevel[3] = 2.0f;
    beatCount[2] = s.n2;
    renderShowFrameAt(t);
    brixFinish();
    if (frameTerminator) frameTerminator();
    framesDrawn++;
}

// Wrapping both strings in commas matches whole names only. With the list "tiles-aargh", ",aargh,"
// is not found, so aargh is not drawn. A null list selects every section.
bool wanted(const char* list, const char* name) {
    if (!list) return true;
    std::string l = std::string(",") + list + ",";
    return l.find(std::string(",") + name + ",") != std::string::npos;
}

// The first name in the comma-separated list that is no section's, or "" when all are.
std::string unknownSection(const char* list) {
    // The loop condition is <= so a trailing or lone empty name is still examined. For "logo," the
    // second pass starts at 5 == size and yields "", which is reported as "(empty)"; an empty list
    // is caught the same way.
    std::string l = list ? list : "";
    size_t start = 0;
    while (start <= l.size()) {
        size_t end = l.find(',', start);
        if (end == std::string::npos) end = l.size();
        std::string name = l.substr(start, end - start);
        bool known = false;
        for (const Section& s : sections)
            known = known || name == s.name;
        if (!known) return name.empty() ? std::string("(empty)") : name;
        start = end + 1;
    }
    return "";
}

} // namespace

int main(int argc, char** argv) {
    int width = 640, height = 480, samples = 4;
    int aspectW = 4, aspectH = 3;
    int warmup = 3, frames = 8, reps = 3;
    const char* only = nullptr;
    bool reference = false, heapTuning = true, trace = false, beside = false;
    bool clampBeside = false;
    // A flag whose value fails to parse (--size, --aspect, --renderer) falls through to the
    // unknown-option branch and exits with 2.
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : "";
        if (!strcmp(a, "--size") && sscanf(next, "%dx%d", &width, &height) == 2) {
            i++;
        } else if (!strcmp(a, "--aspect") && sscanf(next, "%d:%d", &aspectW, &aspectH) == 2) {
            i++;
        } else if (!strcmp(a, "--samples")) {
            // When this is the last argument, next is "" and atoi gives 0. The i++ then steps past
            // argc, so the loop ends.
            samples = atoi(next), i++;
        } else if (!strcmp(a, "--hd")) {
            width = 1280, height = 720, aspectW = 16, aspectH = 9, samples = 0;
        } else if (!strcmp(a, "--warmup")) {
            warmup = atoi(next), i++;
        } else if (!strcmp(a, "--frames")) {
            // Clamped to at least 1 so every wanted section collects samples. Warm-up is not
            // clamped: 0 or a negative value skips it.
            frames = std::max(1, atoi(next)), i++;
        } else if (!strcmp(a, "--reps")) {
            reps = std::max(1, atoi(next)), i++;
        } else if (!strcmp(a, "--sections")) {
            only = next, i++;
        } else if (!strcmp(a, "--reference")) {
            reference = true;
        } else if (!strcmp(a, "--no-heap-tuning")) {
            heapTuning = false;
        } else if (!strcmp(a, "--trace")) {
            trace = true;
        } else if (!strcmp(a, "--renderer") && brixParseRenderer(next) >= 0) {
            brixRequestRenderer(brixParseRenderer(next)), i++;
        } else if (!strcmp(a, "--beside")) {
            beside = true;
            brixRequestRenderer(BRIX_RENDERER_SHADER);
        } else if (!strcmp(a, "--clamp-beside")) {
            clampBeside = true;
            brixRequestRenderer(BRIX_RENDERER_SHADER);
        } else if (!strcmp(a, "--help") || !strcmp(a, "-h")) {
            fputs(usage, stdout);
            return 0;
        } else if (!strcmp(a, "--list")) {
            for (const Section& s : sections)
                printf("%s\n", s.name);
            return 0;
        } else {
            fprintf(stderr, "show_fps: unknown option %s\n%s", a, usage);
            return 2;
        }
    }
    // Names are checked before any GL context or content exists, so a typo costs only the exit
    // code 2.
    if (only) {
        std::string unknown = unknownSection(only);
        if (!unknown.empty()) {
            fprintf(stderr, "show_fps: no section named %s (--list names them)\n", unknown.c_str());
            return 2;
        }
    }
    // Applied before buildShowContent and the frame loop allocate, so all of the run's allocations
    // see the fixed thresholds.
    if (heapTuning) brixTuneHeap();
    // Chosen before content is built and frames are drawn.
    brixLeanPasses = reference ? 0 : 1;

    brixSetHostHooks();
    if (!brixOpenHeadless(width, height, (float)aspectW / aspectH, samples)) {
        fprintf(stderr, "show_fps: no GL context\n");
        return 1;
    }
    // A context with fewer samples than asked for is only warned about; the header shows both
    // numbers.
    int gotSamples = brixFramebufferSamples();
    if (samples > 0 && gotSamples < samples)
        fprintf(stderr, "show_fps: asked for %d samples, got %d\n", samples, gotSamples);
    if (trace) {
        frameTerminator = (FrameTerminator)sysGLGetProcAddress("glFrameTerminatorGREMEDY");
        if (!frameTerminator) fprintf(stderr, "show_fps: no frame terminator (not traced?)\n");
    }
    brixInitOverlay();
    // Content building is timed once here and kept out of the per-frame samples.
    double buildCpu = cpuMilliseconds(), buildWall = sysMilliseconds();
    buildShowContent();
    buildCpu = cpuMilliseconds() - buildCpu;
    buildWall = sysMilliseconds() - buildWall;
    showStarted = 1;

    int x, y, pw, ph;
    // The picture's rectangle inside the window, printed beside the window size since the chosen
    // aspect can make them differ.
    brixOutputViewport(&x, &y, &pw, &ph);
    printf("# %dx%d window, %d:%d, picture %dx%d, %d samples (got %d), %s passes, heap "
           "thresholds %s\n",
           width, height, aspectW, aspectH, pw, ph, samples, (int)gotSamples,
           reference ? "reference" : "lean", heapTuning ? "fixed" : "glibc's");
    // When the fallback reason is the empty string, only the renderer's name is printed, with no
    // colon.
    printf("# %s renderer%s%s\n", brixRendererName(), *brixRendererFallbackReason() ? ": " : "",
           brixRendererFallbackReason());
    printf("# content built in %.0f ms wall, %.0f ms cpu\n", buildWall, buildCpu);
    printf("# %d warm-up frames, then %d repetitions x %d frames per section; ms per frame "
           "with glFinish\n",
           warmup, reps, frames);

    if ((beside || clampBeside) && !brixShaderRendererActive()) {
        fprintf(stderr, "show_fps: --%sbeside needs the shader backend (%s)\n",
                clampBeside ? "clamp-" : "", brixRendererFallbackReason());
        return 1;
    }
    // One column per backend drawn: [0] the one chosen, or with --beside [0] fixed, [1]
    // shader, with --clamp-beside [0] the GL's GL_CLAMP, [1] the programs' border.
    const int columns = beside || clampBeside ? 2 : 1;
    // Two columns are always declared, but only the first `columns` are sized; cpu[1] is read only
    // in the beside branch, where it was sized.
    std::vector<std::vector<double>> cpu[2], wall[2];
    for (int b = 0; b < columns; b++) {
        cpu[b].resize(sectionCount);
        wall[b].resize(sectionCount);
    }
    // Repetitions are outermost and backends innermost, so within one repetition each section is
    // drawn by column 0 and then column 1 back to back. Warm-up frames run only in the first
    // repetition, once per backend.
    for (int r = 0; r < reps; r++) {
        for (int k = 0; k < sectionCount; k++) {
            const Section& s = sections[k];
            if (!wanted(only, s.name)) continue;
            for (int b = 0; b < columns; b++) {
                // b selects the column: with --beside 0 is fixed and 1 is shader; with
                // --clamp-beside 0 uses the GL's GL_CLAMP and 1 the programs' border.
                if (beside) brixSwitchRenderer(b);
                if (clampBeside) brixEmulateClampBorder(b);
                // The first frame of a section compiles the driver's shaders for its state.
                if (r == 0)
                    for (int i = 0; i < warmup; i++)
                        drawFrame(s, s.t);
                // Each repetition restarts at the section's time. With 8 frames, t runs from s.t
                // to s.t + 0.014.
                float t = s.t;
                for (int i = 0; i < frames; i++) {
                    // Both clocks bracket the whole drawFrame, brixFinish included.
                    double c0 = cpuMilliseconds(), w0 = sysMilliseconds();
                    drawFrame(s, t);
                    cpu[b][k].push_back(cpuMilliseconds() - c0);
                    wall[b][k].push_back(sysMilliseconds() - w0);
                    // Which frame of a trace is which section's: the replay is split by this.
                    if (trace)
                        printf("frame %d %s %.3f %.3f\n", framesDrawn - 1, s.name, cpu[b][k].back(),
                               wall[b][k].back());
                    t += 0.002f;
                }
            }
        }
    }

    if (beside || clampBeside) {
        if (beside)
            printf("%-16s %7s %9s %9s %7s %9s %9s\n", "section", "frames", "fixed cpu",
                   "shader cpu", "ratio", "fixed fps", "shader fps");
        else
            printf("%-16s %7s %9s %9s %7s %9s %9s\n", "section", "frames", "gl cpu", "prog cpu",
                   "ratio", "gl fps", "prog fps");
        for (int k = 0; k < sectionCount; k++) {
            // Sections left out by --sections have no samples and no row.
            if (cpu[0][k].empty()) continue;
            // Here s holds the second column's median CPU time. The ratio is second over first and
            // is guarded against a zero first median.
            double f = median(cpu[0][k]), s = median(cpu[1][k]);
            double fw = median(wall[0][k]), sw = median(wall[1][k]);
            // Frames per second come from the wall-time median: 12.5 ms per frame prints 80.0.
            printf("%-16s %7zu %9.2f %10.2f %7.2f %9.1f %10.1f\n", sections[k].name,
                   cpu[0][k].size(), f, s, f > 0 ? s / f : 0.0, fw > 0 ? 1000.0 / fw : 0.0,
                   sw > 0 ? 1000.0 / sw : 0.0);
        }
        // The exit status is 1 when a GL error is still pending after all frames, even though the
        // table was printed.
        return brixTakeGLError() == 0 ? 0 : 1;
    }
    printf("%-16s %7s %9s %9s %8s\n", "section", "frames", "cpu ms", "wall ms", "fps");
    for (int k = 0; k < sectionCount; k++) {
        if (cpu[0][k].empty()) continue;
        double w = median(wall[0][k]);
        printf("%-16s %7zu %9.2f %9.2f %8.1f\n", sections[k].name, cpu[0][k].size(),
               median(cpu[0][k]), w, w > 0 ? 1000.0 / w : 0.0);
    }
    return brixTakeGLError() == 0 ? 0 : 1;
}
