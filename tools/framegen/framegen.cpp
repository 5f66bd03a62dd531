// Renders the show at chosen music times to PNG, headless, through the same frame code
// the live show runs. The band levels and beat counts come from the music itself (the
// same analysis clock as the live show, run from the start of the music), or from the
// command line.
//
//   framegen [--size 1280x720] [--aspect 16:9] [--columns 3] [--label] [--luma]
//            [--renderer fixed|shader|auto] -o out.png MOMENT...
//   framegen --review [--fonts DIR] -o sheet.png
//   MOMENT: T | T:N2 | T:N2:L0,L1,L2,L3   (T in patterns)
//
// One moment writes one picture; several write a contact sheet at half size. --luma
// prints each frame's mean luma (0-255) and the fraction of it at 250 or above. --review
// writes the review sheet: one frame per half pattern over the whole show, with the beat
// counts the live show has there, the section and the scene written under each, and a
// strip that shows the frame's mean luma (red: near black; yellow end: blown out).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/extensions.h"
#include "app/window.h"
#include "render/glext.h"
#include "audio/music.h"
#include "audio/reader.h"
#include "audio/spectrum.h"
#include "devtools/overlay.h"
#include "platform/platform.h"
#include "render/glerror.h"
#include "render/renderer.h"
#include "render/state.h"
#include "resources/archive.h"
#include "show/content.h"
#include "show/timeline.h"
#include "core/math.h"
#include "lib/image_io.h"
#include "show/scenes.h"
#include "text.h"

namespace {

struct Moment {
    float time = 0.0f;
    int beats2 = -1;        // -1: from the music
    float levels[4] = {-1}; // levels[0] < 0: from the music
};

void spectrumOfMusic(void* reader, long long end, float* bins) {
    brixReaderSpectrumAt((MusicReader*)reader, end, bins);
}

// Runs the show's analysis clock from the start of the music up to `time`, leaving the
// band levels of that moment and the beat counts the live show has there.
void analyseUpTo(MusicReader* music, float time) {
    brixResetSpectrumAnalysis();
    for (int b = 0; b < BAND_COUNT; b++)
        beatHeld[b] = 1;
    brixAnalyzeAt(brixMusicFrameAt(time * 4.8), spectrumOfMusic, music);
}

const char* sceneName(float t, int beats2) {
    float local;
    SceneFunction s = showSceneAt(t, beats2, &local);
    return s == sceneAargh       ? "Aargh"
           : s == sceneTreehand  ? "Treehand"
           : s == sceneWoodhead  ? "Woodhead"
           : s == sceneTwirlface ? "Twirlface"
                                 : "Twisthead";
}

const char* sectionName(float t) {
    return t < 8.0f ? "opening" : t < 27.0f ? (t < 18.0f ? "middle" : "middle, tiles") : "closing";
}

// Mean luma (0-255, Rec. 601 weights) of an RGBA frame, and the fraction of its pixels
// blown out to 250 or above (text over them cannot be read).
struct FrameLight {
    double luma = 0.0, white = 0.0;
};
FrameLight measureLight(const std::vector<unsigned char>& rgba) {
    FrameLight f;
    double sum = 0.0;
    size_t n = rgba.size() / 4, white = 0;
    for (size_t i = 0; i < n; i++) {
        double y = 0.299 * rgba[4 * i] + 0.587 * rgba[4 * i + 1] + 0.114 * rgba[4 * i + 2];
        sum += y;
        white += y >= 250.0;
    }
    if (n) f.luma = sum / n, f.white = (double)white / n;
    return f;
}

// The review sheet's luma strip under a picture: a bar as long as the mean luma is of
// full white, in that grey; red where the frame is near black (below 8), and a yellow
// end where more than 2 % of it is blown out.
void drawLumaStrip(std::vector<unsigned char>& sheet, int sheetW, int x0, int y0, int w, int h,
                   const FrameLight& f) {
    int len = (int)lround(f.luma / 255.0 * w);
    unsigned char grey = (unsigned char)std::min(255.0, std::max(60.0, f.luma));
    for (int y = y0 + 1; y < y0 + h - 1; y++)
        for (int x = x0; x < x0 + w; x++) {
            unsigned char* p = &sheet[((size_t)y * sheetW + x) * 3];
            unsigned char rgb[3] = {16, 16, 16};
            if (f.luma < 8.0) {
                rgb[0] = 200, rgb[1] = 30, rgb[2] = 30;
            } else if (x - x0 < len) {
                rgb[0] = rgb[1] = rgb[2] = grey;
                if (f.white > 0.02 && x - x0 >= len - 6) rgb[0] = 255, rgb[1] = 220, rgb[2] = 0;
            }
            p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2];
        }
}

void usage() {
    fprintf(stderr, "usage: framegen [--size WxH] [--aspect 4:3|16:10|16:9] [--columns N] "
                    "[--label] [--luma] [--renderer fixed|shader|auto]\n"
                    "                -o out.png T[:N2[:L0,L1,L2,L3]]...\n"
                    "       framegen --review [--fonts DIR] -o sheet.png\n");
    exit(2);
}

} // namespace

int main(int argc, char** argv) {
    int width = 1280, height = 720, columns = 3;
    float ratio = 16.0f / 9.0f;
    bool label = false, luma = false, review = false;
    std::string fontDir = "/usr/share/fonts/truetype/dejavu";
    const char* out = nullptr;
    std::vector<Moment> moments;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--size") && i + 1 < argc) {
            if (sscanf(argv[++i], "%dx%d", &width, &height) != 2) usage();
        } else if (!strcmp(argv[i], "--aspect") && i + 1 < argc) {
            int w, h;
            if (sscanf(argv[++i], "%d:%d", &w, &h) != 2) usage();
            ratio = (float)w / (float)h;
        } else if (!strcmp(argv[i], "--columns") && i + 1 < argc) {
            columns = atoi(argv[++i]);
        } else if (!strcmp(argv[i], "--renderer") && i + 1 < argc) {
            int choice = brixParseRenderer(argv[++i]);
            if (choice < 0) usage();
            brixRequestRenderer(choice);
        } else if (!strcmp(argv[i], "--label")) {
            label = true;
        } else if (!strcmp(argv[i], "--luma")) {
            luma = true;
        } else if (!strcmp(argv[i], "--review")) {
            review = true;
        } else if (!strcmp(argv[i], "--fonts") && i + 1 < argc) {
            fontDir = argv[++i];
        } else if (!strcmp(argv[i], "-o") && i + 1 < argc) {
            out = argv[++i];
        } else {
            Moment m;
            char* rest = nullptr;
            m.time = strtof(argv[i], &rest);
            if (rest == argv[i]) usage();
            if (*rest == ':') {
                m.beats2 = (int)strtol(rest + 1, &rest, 10);
                if (*rest == ':' && sscanf(rest + 1, "%f,%f,%f,%f", &m.levels[0], &m.levels[1],
                                           &m.levels[2], &m.levels[3]) != 4)
                    usage();
            }
            moments.push_back(m);
        }
    }
    Font* font = nullptr;
    if (review) {
        // The middle of every half pattern of the music (31.5 patterns long).
        if (!moments.empty()) usage();
        for (int k = 0; k < 63; k++) {
            Moment m;
            m.time = 0.25f + 0.5f * (float)k;
            moments.push_back(m);
        }
        columns = 8;
        font = openFont(fontDir + "/DejaVuSans.ttf");
        if (!font) return 1;
    }
    if (!out || moments.empty() || columns < 1) usage();

    brixSetHostHooks();
    if (!brixOpenHeadless(width, height, ratio)) {
        fprintf(stderr, "framegen: no GL context\n");
        return 1;
    }
    brixInitOverlay();
    buildShowContent();
    showStarted = 1;

    MusicReader* music = nullptr;
    bool needMusic = false;
    for (const Moment& m : moments)
        needMusic |= m.levels[0] < 0.0f || m.beats2 < 0;
    const char* musicPath = "data/piisi.ogg";
    if (needMusic) music = brixReaderOpen(brixLoadFile(musicPath), brixFileSize(musicPath));
    if (needMusic && !music) {
        fprintf(stderr, "framegen: cannot decode %s\n", musicPath);
        return 1;
    }

    int sheetColumns = moments.size() == 1 ? 1 : columns;
    int scale = moments.size() == 1 ? 1 : review ? 4 : 2;
    int cellW = width / scale, pictureH = height / scale;
    // The review sheet writes two lines and a luma strip under each picture.
    const float textSize = 15.0f;
    const int stripH = 8;
    int captionH = review ? 44 + stripH : 0;
    int cellH = pictureH + captionH;
    int sheetRows = ((int)moments.size() + sheetColumns - 1) / sheetColumns;
    int sheetW = cellW * sheetColumns, sheetH = cellH * sheetRows;
    std::vector<unsigned char> sheet((size_t)sheetW * sheetH * 3, 0);
    std::vector<unsigned char> frame((size_t)width * height * 4);
    Gray captions = makeGray(review ? sheetW : 1, review ? sheetH : 1, 0.0f);
    std::vector<FrameLight> light(moments.size());

    for (size_t n = 0; n < moments.size(); n++) {
        const Moment& m = moments[n];
        if (needMusic) analyseUpTo(music, m.time);
        if (m.beats2 >= 0) beatCount[2] = m.beats2;
        if (m.levels[0] >= 0.0f)
            for (int b = 0; b < 4; b++)
                bandLevel[b] = m.levels[b];
        renderShowFrameAt(m.time);
        if (label) {
            brixOverlayPrintf("t %.2f", m.time);
            brixOverlayPrintf("N2 %d", beatCount[2]);
            brixOverlayPrintf("L %.1f %.1f", bandLevel[0], bandLevel[1]);
            brixOverlayPrintf("  %.1f %.1f", bandLevel[2], bandLevel[3]);
            brixDrawTextOverlay();
        }
        brixFinish();
        brixReadPixels(0, 0, width, height, 4, 1, frame.data());
        unsigned error = brixTakeGLError();
        if (error != 0) fprintf(stderr, "framegen: GL error 0x%x at t=%g\n", error, m.time);
        printf("t=%.3f N2=%d levels %.3f %.3f %.3f %.3f", m.time, beatCount[2], bandLevel[0],
               bandLevel[1], bandLevel[2], bandLevel[3]);
        light[n] = measureLight(frame);
        if (luma)
            printf(" scene %s luma %.2f white %.4f", sceneName(m.time, beatCount[2]), light[n].luma,
                   light[n].white);
        printf("\n");

        int cx = (int)(n % sheetColumns) * cellW, cy = (int)(n / sheetColumns) * cellH;
        size_t stride = (size_t)sheetW * 3;
        for (int y = 0; y < pictureH; y++) {
            for (int x = 0; x < cellW; x++) {
                for (int c = 0; c < 3; c++) {
                    int sum = 0;
                    for (int dy = 0; dy < scale; dy++)
                        for (int dx = 0; dx < scale; dx++) {
                            // GL rows are bottom first; the sheet is top first.
                            int sy = height - 1 - (y * scale + dy);
                            sum += frame[((size_t)sy * width + x * scale + dx) * 4 + c];
                        }
                    sheet[(size_t)(cy + y) * stride + (size_t)(cx + x) * 3 + c] =
                        (unsigned char)(sum / (scale * scale));
                }
            }
        }
        if (review) {
            char first[64], second[64];
            snprintf(first, sizeof first, "%.2f  %s", m.time, sectionName(m.time));
            snprintf(second, sizeof second, "%s  (N2 %d)  Y %.0f  %.1f%%",
                     sceneName(m.time, beatCount[2]), beatCount[2], light[n].luma,
                     100.0 * light[n].white);
            float baseline = (float)(cy + pictureH) + 4.0f + capHeight(font, textSize);
            drawText(captions, font, first, textSize, 0.0f, (float)cx + 6.0f, baseline);
            drawText(captions, font, second, textSize, 0.0f, (float)cx + 6.0f,
                     baseline + textSize * 1.25f);
        }
    }
    if (review) {
        // Light text on a dark strip, cells parted by a thin gap.
        for (int y = 0; y < sheetH; y++)
            for (int x = 0; x < sheetW; x++) {
                bool strip = y % cellH >= pictureH, gap = x % cellW == cellW - 1;
                if (!strip && !gap) continue;
                float v = gap ? 0.0f : at(captions, x, y);
                unsigned char g = (unsigned char)lroundf(36.0f + v * (235.0f - 36.0f));
                for (int c = 0; c < 3; c++)
                    sheet[((size_t)y * sheetW + x) * 3 + c] = gap ? 0 : g;
            }
        for (size_t n = 0; n < moments.size(); n++)
            drawLumaStrip(sheet, sheetW, (int)(n % sheetColumns) * cellW,
                          (int)(n / sheetColumns) * cellH + cellH - stripH, cellW - 1, stripH,
                          light[n]);
        closeFont(font);
    }
    if (!writePng(out, sheet.data(), sheetW, sheetH, 3)) {
        fprintf(stderr, "framegen: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
