#include "resources/boxfilter.h"

#include <cstddef>

#include "render/gl.h"

// Halves in place: output texel k reads input texels from 2k on, so it never reads
// what an earlier output has overwritten.
static void halve(int width, int height, unsigned char* pixels) {
    const int w2 = width > 1 ? width / 2 : 1;
    const int h2 = height > 1 ? height / 2 : 1;
    unsigned char* out = pixels;
    if (width > 1 && height > 1) {
        const size_t row = (size_t)width * 4;
        for (int y = 0; y < h2; y++) {
            const unsigned char* a = pixels + (size_t)(2 * y) * row;
            const unsigned char* b = a + row;
            for (int x = 0; x < w2; x++, a += 8, b += 8, out += 4)
                for (int c = 0; c < 4; c++)
                    out[c] = (unsigned char)((a[c] + a[c + 4] + b[c] + b[c + 4] + 2) >> 2);
        }
    } else {
        // A single row or column: pairs, truncated (GLU rounds only the 2 x 2 case).
        const int n = width > 1 ? w2 : h2;
        const unsigned char* a = pixels;
        for (int i = 0; i < n; i++, a += 8, out += 4)
            for (int c = 0; c < 4; c++)
                out[c] = (unsigned char)((a[c] + a[c + 4]) >> 1);
    }
}

void brixBuildBoxMipmaps(int width, int height, unsigned char* pixels) {
    // Whatever unpacking the caller left set, these rows are tightly packed.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    int level = 0;
    while (width > 1 || height > 1) {
        halve(width, height, pixels);
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels);
    }
    glPopClientAttrib();
}
