/*
 * Queries the current GL context's viewport, texture and renderbuffer size limits and checks a
 * screen size against them, or cuts one down to fit. brixGLSizeLimits reads the limits once, and
 * brixScreenFits and brixLargestScreen then work only from that record. brixWindowFramebufferReady
 * probes the window framebuffer by reading one pixel back. Each GL query drains pending errors
 * around it, so any error left is the query's own and none reaches the caller.
 */
#include "render/limits.h"

#include <cstdio>

#include "core/math.h"
#include "render/gl.h"

#ifndef GL_MAX_RENDERBUFFER_SIZE
#define GL_MAX_RENDERBUFFER_SIZE 0x84E8
#endif

GLSizeLimits brixGLSizeLimits() {
    GLSizeLimits l = {0, 0, 0, 0};
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    l.viewportWidth = dims[0];
    l.viewportHeight = dims[1];
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    l.textureSize = side;
    // A context without framebuffer objects rejects the query; its error is not the
    // caller's.
    while (glGetError() != GL_NO_ERROR) {
    }
    side = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &side);
    // When the query fails, renderbufferSize stays 0, which the checks below read as no
    // renderbuffer limit.
    if (glGetError() == GL_NO_ERROR) l.renderbufferSize = side;
    while (glGetError() != GL_NO_ERROR) {
    }
    return l;
}

int brixScreenFits(const GLSizeLimits& l, int width, int height, char* why, int whySize) {
    if (width > l.viewportWidth || height > l.viewportHeight) {
        snprintf(why, (size_t)whySize,
                 "%dx%d is larger than this GL draws (GL_MAX_VIEWPORT_DIMS %dx%d)", width, height,
                 l.viewportWidth, l.viewportHeight);
        return 0;
    }
    // The renderbuffer limit is one side length, applied to both width and height.
    if (l.renderbufferSize > 0 && (width > l.renderbufferSize || height > l.renderbufferSize)) {
        snprintf(why, (size_t)whySize,
                 "%dx%d is larger than this GL draws (GL_MAX_RENDERBUFFER_SIZE %d)", width, height,
                 l.renderbufferSize);
        return 0;
    }
    int texWidth = brixPow2Size(width), texHeight = brixPow2Size(height);
    if (texWidth > l.textureSize || texHeight > l.textureSize) {
        snprintf(why, (size_t)whySize,
                 "%dx%d needs screen textures of %dx%d, larger than this GL holds "
                 "(GL_MAX_TEXTURE_SIZE %d)",
                 width, height, texWidth, texHeight, l.textureSize);
        return 0;
    }
    return 1;
}

// The longest side up to `side` that fits a viewport limit, the renderbuffer limit and, as
// a screen texture's side (rounded up to a power of two where it must be), the texture
// size.
static int largestSide(const GLSizeLimits& l, int side, int viewport) {
    if (side > viewport) side = viewport;
    if (l.renderbufferSize > 0 && side > l.renderbufferSize) side = l.renderbufferSize;
    // The texture check uses the rounded side. Where brixPow2Size rounds up to powers of two and
    // textureSize is 3000, a side of 3000 rounds to 4096, which is too large. The side becomes
    // 3000, then 4096/2 = 2048, and the loop stops because 2048 fits.
    if (brixPow2Size(side) > l.textureSize) {
        side = l.textureSize;
        while (side > 1 && brixPow2Size(side) > l.textureSize)
            side = brixPow2Size(side) / 2;
    }
    return side;
}

void brixLargestScreen(const GLSizeLimits& l, int* width, int* height) {
    *width = largestSide(l, *width, l.viewportWidth);
    *height = largestSide(l, *height, l.viewportHeight);
}

int brixWindowFramebufferReady(char* why, int whySize) {
    // Pending errors are drained first, so the error read after glReadPixels belongs to the read.
    while (glGetError() != GL_NO_ERROR) {
    }
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    GLenum error = glGetError();
    // Any further queued errors are cleared, so later callers start with none.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (error == GL_NO_ERROR) return 1;
    snprintf(why, (size_t)whySize, "reading it back gives %s",
             error == GL_INVALID_OPERATION                   ? "GL_INVALID_OPERATION"
             : error == GL_INVALID_FRAMEBUFFER_OPERATION_EXT ? "GL_INVALID_FRAMEBUFFER_OPERATION"
             : error == GL_OUT_OF_MEMORY                     ? "GL_OUT_OF_MEMORY"
                                                             : "a GL error");
    return 0;
}
