#include "resources/boxfilter.h"

#include <cstddef>

#include "core/error.h"

#include "render/textures.h"
#include "core/scratch.h"

// Halves width x height texels from in to out, which may be the same buffer: output
// texel k reads input texels from 2k on, so it never reads what an earlier output has
// overwritten.
static void halve(int width, int height, const unsigned char* in, unsigned char* out) {
    const int w2 = width > 1 ? width / 2 : 1;
    const int h2 = height > 1 ? height / 2 : 1;
    if (width > 1 && height > 1) {
        const size_t row = (size_t)width * 4;
        for (int y = 0; y < h2; y++) {
            const unsigned char* a = in + (size_t)(2 * y) * row;
            const unsigned char* b = a + row;
            for (int x = 0; x < w2; x++, a += 8, b += 8, out += 4)
                for (int c = 0; c < 4; c++)
                    out[c] = (unsigned char)((a[c] + a[c + 4] + b[c] + b[c + 4] + 2) >> 2);
        }
    } else {
        // A single row or column: pairs, truncated (GLU rounds only the 2 x 2 case).
        const int n = width > 1 ? w2 : h2;
        const unsigned char* a = in;
        for (int i = 0; i < n; i++, a += 8, out += 4)
            for (int c = 0; c < 4; c++)
                out[c] = (unsigned char)((a[c] + a[c + 4]) >> 1);
    }
}

// The render layer's uploads always take tightly packed rows.
static void upload(int level, int width, int height, const unsigned char* texels) {
    brixTexImage(level, BRIX_FORMAT_RGBA8, width, height, texels);
}

// Levels 2 on, each halved in place from the one before, from level 1 of w x h.
static void uploadSmallerLevels(int w, int h, unsigned char* level) {
    for (int n = 2; w > 1 || h > 1; n++) {
        halve(w, h, level, level);
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        upload(n, w, h, level);
    }
}

void brixBuildBoxMipmaps(int width, int height, const unsigned char* pixels) {
    if (width == 1 && height == 1) {
        upload(0, 1, 1, pixels);
        return;
    }

    // Level 1 goes first. Given level 0 first, Mesa sizes the storage for that one
    // level, then allocates the whole chain again when level 1 arrives and copies level 0
    // over: for a 2048 x 2048 picture 16 MiB more memory to touch, which is what start-up
    // time goes on. From level 1 it infers the chain and allocates it once.
    int w = width > 1 ? width / 2 : 1;
    int h = height > 1 ? height / 2 : 1;
    void* mark = brixTempAlloc(0);
    unsigned char* level = (unsigned char*)brixTempAlloc((unsigned)((size_t)w * h * 4));
    halve(width, height, pixels, level);
    upload(1, w, h, level);
    upload(0, width, height, pixels);
    uploadSmallerLevels(w, h, level);
    brixTempFree(mark);
}

void brixBeginBoxMipmaps(BoxMipmapStream* s, int width, int height) {
    s->width = width;
    s->height = height;
    s->rowsDone = 0;
    const int w = width / 2, h = height / 2;
    s->mark = brixTempAlloc(0);
    s->level1 = (unsigned char*)brixTempAlloc((unsigned)((size_t)w * h * 4));
    // Storage for the chain, level 1 first for the reason given above; the texels come
    // later through sub-image uploads.
    upload(1, w, h, nullptr);
    upload(0, width, height, nullptr);
}

void brixBoxMipmapRows(BoxMipmapStream* s, const unsigned char* rows, int count) {
    if (count <= 0) return;
    if (s->rowsDone % 2 || s->rowsDone + count > s->height)
        brixFatal("mip chain: rows given out of order");
    brixTexSubImage(0, 0, s->rowsDone, s->width, count, rows);
    // Each pair of rows makes one row of level 1; a last odd row has no pair and makes
    // none, as in the whole-picture halving.
    const size_t row = (size_t)s->width * 4;
    const size_t row1 = (size_t)(s->width / 2) * 4;
    for (int r = 0; r + 1 < count; r += 2)
        halve(s->width, 2, rows + r * row, s->level1 + (size_t)((s->rowsDone + r) / 2) * row1);
    s->rowsDone += count;
}

void brixEndBoxMipmaps(BoxMipmapStream* s) {
    const int w = s->width / 2, h = s->height / 2;
    brixTexSubImage(1, 0, 0, w, h, s->level1);
    uploadSmallerLevels(w, h, s->level1);
    brixTempFree(s->mark);
}
