// What the current GL context can draw and keep, for sizes chosen before anything is made.
#pragma once

struct GLSizeLimits {
    int viewportWidth; // GL_MAX_VIEWPORT_DIMS
    int viewportHeight;
    int textureSize; // GL_MAX_TEXTURE_SIZE: the longest side of a texture
};

// The current context's limits; zeros where it does not say.
GLSizeLimits brixGLSizeLimits();
