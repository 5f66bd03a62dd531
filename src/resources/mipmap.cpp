#include "resources/mipmap.h"

#include <cmath>

#include "render/textures.h"
#include "core/scratch.h"

float mipKernel[16];

static const double pi = 3.141592653589793;

// A cos^2-windowed sinc, centred between taps 7 and 8 so that output texel m sits between
// input texels 2m and 2m + 1; normalised to sum 1 so flat areas keep their level.
static void computeMipKernel() {
    float sum = 0.0f;
    for (int e = 0; e < 16; e++) {
        double x = e - 7.5;
        double h = fabs((double)(float)(x * pi / 2.2));
        double s = h < 0.0001 ? 1.0 : sin(h) / h;
        double c = cos(x * pi / 16.0);
        mipKernel[e] = (float)(c * c * s);
        sum += mipKernel[e];
    }
    float inv = 1.0f / sum;
    for (int e = 0; e < 16; e++)
        mipKernel[e] *= inv;
}

void brixBytesToLinear(float* out, const unsigned char* in, int stride, int count, int square) {
    const float scale = (float)(1.0 / 255.0);
    for (int i = 0; i < count; i++) {
        float v = (float)in[i * stride] * scale;
        if (square) v *= v;
        out[i] = v;
    }
}

// out[m * outStep] = sum over the 16 taps of in[(2m + 8 - t) * inStep]; taps outside
// 0..n-1 are zero, which darkens the border on purpose (nothing wraps or clamps).
static void filterLine(float* out, int outStep, const float* in, int inStep, int n, int nOut) {
    for (int m = 0; m < nOut; m++) {
        float acc = 0.0f;
        int first = 2 * m + 8; // input index of tap 0
        for (int t = 0; t < 16; t++) {
            int i = first - t;
            if (i >= 0 && i < n) acc += mipKernel[t] * in[i * inStep];
        }
        out[m * outStep] = acc;
    }
}

static unsigned char linearToByte(float v, int colour) {
    double value = colour ? sqrt((double)v) * 255.9 : (double)v * 255.9;
    if (!(value > 0.0)) return 0; // negative lobes and sqrt of a negative (NaN)
    if (value > 255.0) return 255;
    return (unsigned char)(int)value;
}

void brixBuildMipmaps(int width, int height, unsigned char* pixels) {
    computeMipKernel();

    void* mark = brixTempAlloc(0);
    float* plane = (float*)brixTempAlloc((unsigned)(width * height) * sizeof(float));
    float* work = (float*)brixTempAlloc((unsigned)((width + 16) * (height + 16)) * sizeof(float));

    brixTexImage(0, BRIX_FORMAT_RGBA8, width, height, pixels);

    int w = width, h = height;
    int level = 1;
    do {
        int w2 = w >= 2 ? w / 2 : w;
        int h2 = h >= 2 ? h / 2 : h;
        for (int ch = 0; ch < 4; ch++) {
            int colour = ch < 3;
            for (int row = 0; row < h; row++)
                brixBytesToLinear(plane + row * w, pixels + (size_t)row * w * 4 + ch, 4, w, colour);

            // Vertical pass into work (h2 rows of w), unless there is a single row.
            const float* rows = plane;
            if (h >= 2) {
                for (int x = 0; x < w; x++)
                    filterLine(work + x, w, plane + x, w, h, h2);
                rows = work;
            }
            // Horizontal pass, one row at a time, straight into the packed bytes. The
            // new level is smaller than the old one, so writing this channel's lane
            // only overwrites lanes already read.
            for (int row = 0; row < h2; row++) {
                const float* line = rows + row * w;
                unsigned char* dst = pixels + (size_t)row * w2 * 4 + ch;
                if (w >= 2) {
                    // The work area has room past the vertical pass's rows for one line.
                    float* out = work + (h >= 2 ? h2 * w : 0);
                    filterLine(out, 1, line, 1, w, w2);
                    for (int x = 0; x < w2; x++)
                        dst[x * 4] = linearToByte(out[x], colour);
                } else {
                    for (int x = 0; x < w2; x++)
                        dst[x * 4] = linearToByte(line[x], colour);
                }
            }
        }
        brixTexImage(level, BRIX_FORMAT_RGBA8, w2, h2, pixels);
        level++;
        w = w2;
        h = h2;
    } while (w >= 2 || h >= 2);

    brixTempFree(mark);
}
