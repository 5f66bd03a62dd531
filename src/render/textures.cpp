#include "render/textures.h"

#include "render/backend.h"
#include "render/glstate.h"

uint32_t brixGenTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glsTextureNameRenewed(name);
    return name;
}

void brixDeleteTexture(uint32_t name) {
    GLuint n = name;
    glDeleteTextures(1, &n);
    glsTextureNameRenewed(name);
}

void brixBindTextureObject(uint32_t name) {
    glsBindTexture(name);
}

void brixTexImage(int level, int internalFormat, int width, int height, const void* rgba) {
    glsUnpackTightly();
    glTexImage2D(GL_TEXTURE_2D, level, internalFormat, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba);
}

void brixTexSubImage(int level, int x, int y, int width, int height, const void* rgba) {
    glsUnpackTightly();
    glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void brixTexGluMipmaps(int internalFormat, int width, int height, const void* rgba) {
    glsUnpackTightly();
    if (brixShaderBackendActive())
        gles2BuildMipmaps(internalFormat, width, height, rgba);
    else
        gl1BuildMipmaps(internalFormat, width, height, rgba);
}

void brixTexLevelSize(int level, int* width, int* height) {
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    *width = w;
    *height = h;
}

int brixTexInternalFormat() {
    GLint format = GL_RGBA8;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    return format;
}

void brixTexReadAlpha(int level, unsigned char* out) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_ALPHA, GL_UNSIGNED_BYTE, out);
}

void brixCopyFramebufferToTexture(int x, int y, int width, int height) {
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}
