// Frames per second of each section of the show, rendered headless at 1280 x 720 on the
// machine's GL (llvmpipe here). Band levels are fixed mid-range values so that every run
// draws the same pictures; the frame is read back (glFinish) so the GL really did it.
//
//   show_fps [seconds per section]     (run in the build directory: it reads datafile.dat)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/app.h"
#include "app/extensions.h"
#include "app/window.h"
#include "render/glext.h"
#include "audio/music.h"
#include "devtools/overlay.h"
#include "platform/platform.h"
#include "render/gl.h"
#include "show/content.h"
#include "show/timeline.h"
#include "core/math.h"

int main(int argc, char** argv) {
    double seconds = argc > 1 ? atof(argv[1]) : 3.0;
    brixSetHostHooks();
    if (!brixOpenHeadless(1280, 720, 16.0f / 9.0f)) {
        fprintf(stderr, "show_fps: no GL context\n");
        return 1;
    }
    brixInitOverlay();
    buildShowContent();
    showStarted = 1;

    struct Section {
        const char* name;
        float t;
        int n2;
    } sections[] = {
        {"opening (twisthead)", 1.0f, 0},
        {"logo", 3.0f, 0},
        {"aargh", 10.0f, 0},
        {"treehand", 10.0f, 40},
        {"woodhead", 10.0f, 80},
        {"twirlface", 10.0f, 120},
        {"tiles (aargh, t 24)", 24.0f, 0},
        {"closing (twisthead)", 28.0f, 0},
    };
    printf("%-22s %8s %10s %10s\n", "section", "frames", "fps", "median ms");
    for (const Section& s : sections) {
        bandLevel[0] = 1.5f;
        bandLevel[1] = 1.2f;
        bandLevel[2] = 0.9f;
        bandLevel[3] = 2.0f;
        beatCount[2] = s.n2;
        std::vector<double> times;
        double start = sysMilliseconds(), now = start;
        float t = s.t;
        while (now - start < seconds * 1000.0) {
            double before = sysMilliseconds();
            renderShowFrameAt(t);
            glFinish();
            glFinish();
            now = sysMilliseconds();
            times.push_back(now - before);
            t += 0.002f;
        }
        std::sort(times.begin(), times.end());
        double median = times[times.size() / 2];
        printf("%-22s %8zu %10.1f %10.1f\n", s.name, times.size(),
               times.size() * 1000.0 / (now - start), median);
    }
    return glGetError() == GL_NO_ERROR ? 0 : 1;
}
