// The largest pictures the current GL context can draw: a size past them fails late
// (GL errors, or gigabytes allocated first), so callers check before they allocate.
#pragma once

struct GLSizeLimits {
    int viewportWidth, viewportHeight; // GL_MAX_VIEWPORT_DIMS
    int textureSize;                   // GL_MAX_TEXTURE_SIZE
    int renderbufferSize;              // GL_MAX_RENDERBUFFER_SIZE; 0 when not reported
};

// The limits of the current context.
GLSizeLimits brixGLSizeLimits();

// Whether a width x height screen fits: its framebuffer within the viewport and render-
// buffer limits, its power-of-two screen textures within the texture size. 1 when it fits;
// else 0 with a message naming the limit in `why`.
int brixScreenFits(const GLSizeLimits& limits, int width, int height, char* why, int whySize);
// The largest screen within width x height that fits (brixScreenFits), each side cut to
// what the limits allow it.
void brixLargestScreen(const GLSizeLimits& limits, int* width, int* height);

// Whether the current context's window framebuffer is there to draw into and read back.
// A driver that cannot allocate the buffers of a window within its limits (a software
// renderer short of memory) leaves it without one and says so only at the first copy from
// it, after the whole loading: 1 when it is there; else 0 with the GL error in `why`.
int brixWindowFramebufferReady(char* why, int whySize);
