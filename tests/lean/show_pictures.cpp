/*
 * Opens the show headless on the shader backend, renders moments of it from fixed inputs, and
 * compares and saves the read-back pictures. openShowForPictures has to run once first: it builds
 * the content and draws a tile frame that takes the tile tables' random numbers. Each
 * renderShowPicture call then resets the band levels, the band-2 beat count and the random state,
 * so two calls with the same arguments differ only through the global switches a test flips
 * between them. comparePictures and writePicturePair work on those RGBA buffers at the current
 * screen size.
 */
#include "show_pictures.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "audio/music.h"
#include "core/math.h"
#include "core/settings.h"
#include "devtools/overlay.h"
#include "gl_context.h"
#include "render/gl.h"
#include "render/glext.h"
#include "render/renderer.h"
#include "show/content.h"
#include "show/timeline.h"

std::string openShowForPictures(int width, int height) {
    brixRequestRenderer(BRIX_RENDERER_SHADER);
    if (!brixOpenHeadless(width, height, 16.0f / 9.0f)) return "no headless window";
    if (!brixShaderRendererActive())
        return std::string("no shader backend: ") + brixRendererFallbackReason();
    brixInitOverlay();
    buildShowContent();
    showStarted = 1;
    renderShowPicture(20.0f, 0, randomState);
    // The empty string means success, which the callers assert.
    return glGetError() == GL_NO_ERROR ? "" : "a GL error while starting";
}

std::vector<unsigned char> renderShowPicture(float t, int n2, uint32_t seed) {
    bandLevel[0] = 1.5f;
    bandLevel[1] = 1.2f;
    bandLevel[2] = 0.9f;
    bandLevel[3] = 2.0f;
    beatCount[2] = n2;
    randomState = seed; // the same grain and jitter both ways
    renderShowFrameAt(t);
    return testReadPixels(0, 0, screenWidth, screenHeight);
}

PictureDifference comparePictures(const std::vector<unsigned char>& picture,
                                  const std::vector<unsigned char>& reference) {
    PictureDifference d;
    std::vector<long> histogram(256, 0);
    long compared = 0;
    d.diff.resize(reference.size());
    for (size_t i = 0; i < reference.size(); i++) {
        // Every fourth byte is alpha: it is left out of the statistics and set to 255 so the
        // difference image is opaque.
        if ((i & 3) == 3) {
            d.diff[i] = 255;
            continue;
        }
        int delta = std::abs((int)picture[i] - (int)reference[i]);
        histogram[delta]++;
        compared++;
        if (delta > 4) d.far++;
        if (reference[i] > 8) d.lit++;
        // A one-level difference shows as 32, and eight levels or more saturate at 255.
        d.diff[i] = (unsigned char)std::min(255, delta * 32);
    }
    long below = 0;
    for (int delta = 0; delta < 256; delta++) {
        if (histogram[delta]) d.worst = delta;
        below += histogram[delta];
        // p999 ends as the smallest delta whose running count reaches all but a thousandth. With
        // 1,000,000 channels the bar is 999,000: if delta 0 covers 998,500 and delta 1 brings the
        // count to 999,600, p999 is 1.
        if (below < compared - compared / 1000) d.p999 = delta + 1;
    }
    d.p999 = std::min(d.p999, d.worst);
    return d;
}

std::string pictureOutputDir(const char* folder) {
    std::string dir = std::string(BRIX_BINARY_DIR) + "/test-output";
    // An existing directory makes mkdir fail, and that result is ignored.
    mkdir(dir.c_str(), 0755);
    dir += std::string("/") + folder;
    mkdir(dir.c_str(), 0755);
    return dir + "/";
}

void writePicturePair(const std::string& base, const char* name, std::vector<unsigned char> picture,
                      const char* referenceName, std::vector<unsigned char> reference,
                      const PictureDifference& d) {
    // The pictures are copies, so setting alpha here leaves the caller's buffers as they were.
    for (size_t i = 3; i < reference.size(); i += 4)
        picture[i] = reference[i] = 255;
    testWritePng(base + "-" + name + ".png", picture.data(), screenWidth, screenHeight);
    testWritePng(base + "-" + referenceName + ".png", reference.data(), screenWidth, screenHeight);
    testWritePng(base + "-diff32.png", d.diff.data(), screenWidth, screenHeight);
}
