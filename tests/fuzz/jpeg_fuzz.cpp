// The JPEG texture loader on arbitrary bytes served from memory, with the render layer's
// texture storage stubbed: decoding, colour and alpha images, both upload paths and a pixel filter.
// A file the loader refuses ends in its fatal path, which returns here.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_support.h"
#include "render/state.h"
#include "render/textures.h"
#include "resources/archive.h"
#include "resources/jpeg.h"
#include "core/math.h"
#include "core/scratch.h"

namespace {

const uint8_t* input;
size_t inputSize;
FILE* openStream;

// Kept small so that the largest texture a header may ask for stays cheap to fill.
const int fuzzMaxTextureSize = 2048;

uint32_t swapRedBlue(uint32_t rgba) {
    return (rgba & 0xFF00FF00u) | (rgba >> 16 & 0xFFu) | (rgba & 0xFFu) << 16;
}

} // namespace

// Every asset is the current input.
FILE* brixOpenFile(const char*) {
    openStream = fmemopen((void*)input, inputSize, "rb");
    if (!openStream) abort();
    return openStream;
}

// The render layer's texture storage: the uploads read every texel they are given, so a
// buffer too small shows.
uint32_t brixGenTexture() {
    return 1;
}
void brixBindTextureObject(uint32_t) {}
void brixTexImage(int, int, int width, int height, const void* rgba) {
    volatile unsigned sum = 0;
    const unsigned char* p = (const unsigned char*)rgba;
    for (size_t i = 0; p && i < (size_t)width * (size_t)height * 4; i++)
        sum += p[i];
}
void brixTexSubImage(int level, int, int, int width, int height, const void* rgba) {
    brixTexImage(level, 0, width, height, rgba);
}
int brixMaxTextureSize() {
    return fuzzMaxTextureSize;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    input = data;
    inputSize = size;
    struct Call {
        const char* colour;
        const char* alpha;
        PixelFilter filter;
        uint32_t flags;
    } calls[] = {
        {"fuzz.jpg", nullptr, nullptr, 0},
        {"fuzz.jpg", "fuzz.jpg", swapRedBlue, 0x20},
        {nullptr, "fuzz.jpg", nullptr, 0x20},
    };
    for (const Call& c : calls) {
        void* mark = brixTempAlloc(0);
        openStream = nullptr;
        if (setjmp(fuzzFatalJump) == 0) {
            Texture* t =
                brixLoadTexture(c.colour, c.alpha, c.filter, brixMakeVec3(1, 1, 1), c.flags);
            free(t);
        }
        // A refused file leaves its scratch memory behind (the process would have ended).
        brixTempFree(mark);
    }
    if (setjmp(fuzzFatalJump) == 0) {
        int width = 0, height = 0;
        unsigned char* image = brixDecodeJpeg("fuzz.jpg", &width, &height);
        volatile unsigned sum = 0;
        for (size_t i = 0; i < (size_t)width * (size_t)height * 3; i++)
            sum += image[i];
        free(image);
    }
    return 0;
}
