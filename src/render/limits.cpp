#include "render/limits.h"

#include "render/gl.h"

GLSizeLimits brixGLSizeLimits() {
    GLint viewport[2] = {0, 0};
    GLint texture = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    return GLSizeLimits{viewport[0], viewport[1], texture};
}
