/*
 * Implements the float picture operations: filled pictures and masks, bilinear sampling, blurring,
 * resampling, additive tinting, 8-bit quantizing and a two-thread row loop. Blurs and resizes both
 * work on interleaved float planes, so the same static helpers treat a Gray as one channel and an
 * Image as three. Sampling and blurring pick wrap or clamp edge handling per call through the same
 * index lambda. Blurs change the picture in place, while resizes return a new one.
 */
#include "canvas.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "lib/random.h"

Image makeImage(int w, int h, Rgb fill) {
    Image im;
    im.w = w;
    im.h = h;
    im.rgb.resize(size_t(w) * h * 3);
    for (size_t i = 0; i < size_t(w) * h; i++) {
        im.rgb[i * 3 + 0] = fill.r;
        im.rgb[i * 3 + 1] = fill.g;
        im.rgb[i * 3 + 2] = fill.b;
    }
    return im;
}

Gray makeGray(int w, int h, float fill) {
    Gray g;
    g.w = w;
    g.h = h;
    g.v.assign(size_t(w) * h, fill);
    return g;
}

// Repeats the edge sample for out-of-range indices: -3 gives 0 and n + 2 gives n - 1, for n of at
// least one.
static int clampIndex(int i, int n) {
    return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

float sampleGray(const Gray& g, float x, float y, bool wrap) {
    // Shifting by half a pixel puts pixel centres on integers: x = 2.5 gives x0 = 2 and fx = 0, so
    // it returns pixel 2 alone, while x = 3.0 mixes pixels 2 and 3 half and half.
    x -= 0.5f;
    y -= 0.5f;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - x0, fy = y - y0;
    // With wrap, the right neighbour of the last column is column 0. Without it both neighbours
    // clamp, so samples beyond the edge return the edge value.
    auto idx = [&](int i, int n) { return wrap ? wrapIndex(i, n) : clampIndex(i, n); };
    int xa = idx(x0, g.w), xb = idx(x0 + 1, g.w), ya = idx(y0, g.h), yb = idx(y0 + 1, g.h);
    float top = mixf(at(g, xa, ya), at(g, xb, ya), fx);
    float bot = mixf(at(g, xa, yb), at(g, xb, yb), fx);
    return mixf(top, bot, fy);
}

// Uses the same bilinear scheme as sampleGray, blending whole colours channel by channel.
Rgb sampleImage(const Image& im, float x, float y, bool wrap) {
    x -= 0.5f;
    y -= 0.5f;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - x0, fy = y - y0;
    auto idx = [&](int i, int n) { return wrap ? wrapIndex(i, n) : clampIndex(i, n); };
    int xa = idx(x0, im.w), xb = idx(x0 + 1, im.w), ya = idx(y0, im.h), yb = idx(y0 + 1, im.h);
    Rgb top = mix(getPixel(im, xa, ya), getPixel(im, xb, ya), fx);
    Rgb bot = mix(getPixel(im, xa, yb), getPixel(im, xb, yb), fx);
    return mix(top, bot, fy);
}

static std::vector<float> gaussKernel(float sigma, int* radius) {
    // The kernel spans three sigma on each side and has at least one tap each side: sigma 1 gives
    // radius 3 and seven taps. The weights are normalized to sum to 1, so flat areas keep their
    // value.
    int r = std::max(1, int(std::ceil(sigma * 3.f)));
    std::vector<float> k(2 * r + 1);
    float sum = 0.f;
    for (int i = -r; i <= r; i++) {
        k[i + r] = std::exp(-0.5f * float(i * i) / (sigma * sigma));
        sum += k[i + r];
    }
    for (float& x : k)
        x /= sum;
    *radius = r;
    return k;
}

// One running-sum box pass of radius r over n samples spaced `stride` apart.
static void boxPass(float* data, int n, size_t stride, int r, bool wrap, std::vector<float>& tmp) {
    // Results go to tmp first because the running sum still reads original samples up to r
    // positions behind the one being written.
    tmp.resize(size_t(n));
    auto idx = [&](int i) { return wrap ? wrapIndex(i, n) : clampIndex(i, n); };
    float sum = 0.f;
    // Primes the window centred on index 0. With clamping, the first sample counts r + 1 times.
    for (int i = -r; i <= r; i++)
        sum += data[idx(i) * stride];
    float inv = 1.f / float(2 * r + 1);
    for (int i = 0; i < n; i++) {
        tmp[size_t(i)] = sum * inv;
        // Slides the window one step: it adds the sample entering at i + r + 1 and drops the one
        // leaving at i - r.
        sum += data[idx(i + r + 1) * stride] - data[idx(i - r) * stride];
    }
    for (int i = 0; i < n; i++)
        data[size_t(i) * stride] = tmp[size_t(i)];
}

// Wide blurs: three box passes per axis approximate the Gaussian closely at a cost that
// does not grow with the radius.
static void boxBlurPlanes(float* data, int w, int h, int channels, float sigma, bool wrap) {
    // Box radius whose three-fold repetition has the requested variance.
    int r = std::max(1, int(std::lround((std::sqrt(4.f * sigma * sigma + 1.f) - 1.f) * 0.5f)));
    // A box of radius r has variance r(r + 1) / 3, so three passes give r(r + 1); r is solved from
    // that equalling sigma squared. Sigma 8 gives r = 8 and an effective sigma of about 8.5.
    std::vector<float> tmp;
    // Each pass blurs every row, then every column, per channel. Strides of channels and w *
    // channels step through the interleaved samples.
    for (int pass = 0; pass < 3; pass++) {
        for (int y = 0; y < h; y++)
            for (int c = 0; c < channels; c++)
                boxPass(data + size_t(y) * w * channels + c, w, size_t(channels), r, wrap, tmp);
        for (int x = 0; x < w; x++)
            for (int c = 0; c < channels; c++)
                boxPass(data + size_t(x) * channels + c, h, size_t(w) * channels, r, wrap, tmp);
    }
}

// Blurs `channels` interleaved floats per pixel along x then y.
static void blurPlanes(float* data, int w, int h, int channels, float sigma, bool wrap) {
    // A sigma of zero or less leaves the data untouched. Above 4, the box passes replace the
    // direct kernel, whose cost grows with sigma.
    if (sigma <= 0.f) return;
    if (sigma > 4.f) {
        boxBlurPlanes(data, w, h, channels, sigma, wrap);
        return;
    }
    int r;
    std::vector<float> k = gaussKernel(sigma, &r);
    auto idx = [&](int i, int n) { return wrap ? wrapIndex(i, n) : clampIndex(i, n); };
    // One buffer sized for the longer side serves both the row and the column passes.
    std::vector<float> line(size_t(std::max(w, h)) * channels);
    for (int y = 0; y < h; y++) {
        float* row = data + size_t(y) * w * channels;
        for (int x = 0; x < w; x++)
            for (int c = 0; c < channels; c++) {
                float s = 0.f;
                for (int i = -r; i <= r; i++)
                    s += k[i + r] * row[idx(x + i, w) * channels + c];
                line[size_t(x) * channels + c] = s;
            }
        // The row is copied back only after all of it is convolved, so every output uses unblurred
        // neighbours.
        std::copy(line.begin(), line.begin() + size_t(w) * channels, row);
    }
    // The column pass reads data already blurred along x, which gives the separable
    // two-dimensional result.
    for (int x = 0; x < w; x++) {
        for (int y = 0; y < h; y++)
            for (int c = 0; c < channels; c++) {
                float s = 0.f;
                for (int i = -r; i <= r; i++)
                    s += k[i + r] * data[(size_t(idx(y + i, h)) * w + x) * channels + c];
                line[size_t(y) * channels + c] = s;
            }
        for (int y = 0; y < h; y++)
            for (int c = 0; c < channels; c++)
                data[(size_t(y) * w + x) * channels + c] = line[size_t(y) * channels + c];
    }
}

void blurGray(Gray& g, float sigma, bool wrap) {
    blurPlanes(g.v.data(), g.w, g.h, 1, sigma, wrap);
}
void blurImage(Image& im, float sigma, bool wrap) {
    blurPlanes(im.rgb.data(), im.w, im.h, 3, sigma, wrap);
}

// Weights of each source index for each destination index: box filter of the
// destination pixel's footprint (at least one source pixel wide), so shrinking averages
// and enlarging interpolates.
struct Taps {
    // Index of the first source sample each destination sample reads. Its weights then cover
    // consecutive source indices from there.
    std::vector<int> first;
    std::vector<std::vector<float>> weights;
};

static Taps makeTaps(int from, int to) {
    Taps t;
    t.first.resize(to);
    t.weights.resize(to);
    // Scale is source pixels per destination pixel. Support widens the tent to that footprint when
    // shrinking and keeps it one pixel wide when enlarging.
    float scale = float(from) / float(to);
    float support = std::max(scale, 1.f);
    for (int i = 0; i < to; i++) {
        // Shrinking 4 to 2: destination 0 centres at 1.0 and reads sources 0 to 3 with weights
        // 0.75, 0.75, 0.25 and 0, normalized to 3/7, 3/7, 1/7 and 0.
        float centre = (i + 0.5f) * scale;
        int a = int(std::floor(centre - support)), b = int(std::ceil(centre + support));
        // Taps are clipped to the source, and the normalization below spreads the lost weight over
        // the rest, so edge pixels keep their brightness. Enlarging 2 to 4, destination 0 ends up
        // with weight 1 on source 0.
        a = std::max(a, 0);
        b = std::min(b, from - 1);
        float sum = 0.f;
        std::vector<float> w;
        for (int j = a; j <= b; j++) {
            float d = std::fabs((j + 0.5f) - centre) / support;
            float x = std::max(0.f, 1.f - d); // tent over the footprint
            w.push_back(x);
            sum += x;
        }
        for (float& x : w)
            x /= sum;
        t.first[i] = a;
        t.weights[i] = w;
    }
    return t;
}

static std::vector<float> resizePlanes(const float* src, int w, int h, int channels, int nw,
                                       int nh) {
    // Separable: rows are resampled to the new width into mid, then the columns of mid to the new
    // height.
    Taps tx = makeTaps(w, nw), ty = makeTaps(h, nh);
    std::vector<float> mid(size_t(nw) * h * channels), out(size_t(nw) * nh * channels);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < nw; x++)
            for (int c = 0; c < channels; c++) {
                float s = 0.f;
                for (size_t j = 0; j < tx.weights[x].size(); j++)
                    s += tx.weights[x][j] * src[(size_t(y) * w + tx.first[x] + j) * channels + c];
                mid[(size_t(y) * nw + x) * channels + c] = s;
            }
    for (int y = 0; y < nh; y++)
        for (int x = 0; x < nw; x++)
            for (int c = 0; c < channels; c++) {
                float s = 0.f;
                for (size_t j = 0; j < ty.weights[y].size(); j++)
                    s += ty.weights[y][j] * mid[((ty.first[y] + j) * nw + x) * channels + c];
                out[(size_t(y) * nw + x) * channels + c] = s;
            }
    return out;
}

Gray resizeGray(const Gray& g, int w, int h) {
    Gray out;
    out.w = w;
    out.h = h;
    out.v = resizePlanes(g.v.data(), g.w, g.h, 1, w, h);
    return out;
}

Image resizeImage(const Image& im, int w, int h) {
    Image out;
    out.w = w;
    out.h = h;
    out.rgb = resizePlanes(im.rgb.data(), im.w, im.h, 3, w, h);
    return out;
}

void addTinted(Image& dst, const Gray& mask, Rgb colour) {
    // Loops over the mask's samples and indexes dst by the same pixel, so dst needs at least that
    // many pixels. The sums are not clamped and may go above 1.
    for (size_t i = 0; i < mask.v.size(); i++) {
        dst.rgb[i * 3 + 0] += colour.r * mask.v[i];
        dst.rgb[i * 3 + 1] += colour.g * mask.v[i];
        dst.rgb[i * 3 + 2] += colour.b * mask.v[i];
    }
}

void forEachRow(int h, void (*body)(int y, void* context), void* context) {
    // The shared counter hands out each row exactly once. The calling thread works alongside one
    // helper, and join returns only after every row is done, so body must tolerate being called
    // concurrently.
    std::atomic<int> next{0};
    auto worker = [&]() {
        for (int y; (y = next.fetch_add(1)) < h;)
            body(y, context);
    };
    std::thread helper(worker);
    worker();
    helper.join();
}

std::vector<unsigned char> quantize(const Image& im, bool dither) {
    std::vector<unsigned char> out(im.rgb.size());
    for (size_t i = 0; i < im.rgb.size(); i++) {
        float v = im.rgb[i] * 255.f;
        // The dither is a function of the sample index, so the bytes are the same on every
        // build.
        if (dither) v += hashFloat(uint32_t(i)) - hashFloat(uint32_t(i) ^ 0x5bd1e995u);
        // Rounding and then clamping saturates out-of-range values: 1.2 scales to 306 and is
        // stored as 255, and negative values are stored as 0.
        long q = std::lround(v);
        out[i] = (unsigned char)(q < 0 ? 0 : (q > 255 ? 255 : q));
    }
    return out;
}
