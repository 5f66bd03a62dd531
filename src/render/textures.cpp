/*
 * Wraps the GL's texture object calls for the engine. Each upload first sets tight unpacking and
 * reports the level's size to the gls layer, and names are reported there when made or deleted. On
 * WebGL builds each texture's internal format is kept in webTextureFormats, keyed by GL name, and
 * RGB8 data is repacked to three bytes a texel before upload. Mipmap chains go to the builder of
 * whichever backend is active at the call.
 */
#include "render/textures.h"

#include "render/backend.h"
#include "render/glstate.h"

// Creation and deletion both report the name to glsTextureNameRenewed, so the state layer hears of
// each change to what a name stands for.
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

#ifdef __EMSCRIPTEN__
#include <cstdlib>
#include <unordered_map>

// WebGL takes unsized formats that match the data, and cannot tell a texture's format:
// RGB8 goes up as RGB (its alpha reads 1, as the desktop's does), and each texture's
// format is remembered here.
static std::unordered_map<GLuint, int> webTextureFormats;

void brixTexImage(int level, int internalFormat, int width, int height, const void* rgba) {
    glsUnpackTightly();
    glsTextureLevelSize(level, width, height);
    // Keyed by the texture bound to the active unit, so the last upload of any level sets the
    // format.
    webTextureFormats[glsBoundTexture(glsActiveUnit())] = internalFormat;
    if (internalFormat != BRIX_FORMAT_RGB8) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba);
        return;
    }
    unsigned char* rgb = nullptr;
    if (rgba) {
        // Texel i's bytes 4i..4i+2 become 3i..3i+2 and its alpha is dropped: a 2 x 2 level goes
        // from 16 bytes to 12. A null rgba stays null, so only storage is made.
        rgb = (unsigned char*)malloc((size_t)width * height * 3 + 1);
        const unsigned char* in = (const unsigned char*)rgba;
        for (size_t i = 0; i < (size_t)width * height; i++)
            for (int c = 0; c < 3; c++)
                rgb[i * 3 + c] = in[i * 4 + c];
    }
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    free(rgb);
}
#else
void brixTexImage(int level, int internalFormat, int width, int height, const void* rgba) {
    glsUnpackTightly();
    glsTextureLevelSize(level, width, height);
    // The data is always RGBA bytes; only the internal format follows the caller.
    glTexImage2D(GL_TEXTURE_2D, level, internalFormat, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba);
}
#endif

void brixTexSubImage(int level, int x, int y, int width, int height, const void* rgba) {
    glsUnpackTightly();
    glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void brixTexGluMipmaps(int internalFormat, int width, int height, const void* rgba) {
    glsUnpackTightly();
    glsTextureLevelSize(0, width, height);
#ifdef __EMSCRIPTEN__
    webTextureFormats[glsBoundTexture(glsActiveUnit())] = internalFormat;
    // The format is recorded first and then replaced by GL_RGBA, so the builder uploads RGBA even
    // for an RGB8 texture.
    internalFormat = GL_RGBA;
#endif
    if (brixShaderBackendActive())
        gles2BuildMipmaps(internalFormat, width, height, rgba);
    else
        gl1BuildMipmaps(internalFormat, width, height, rgba);
}

void brixTexLevelSize(int level, int* width, int* height) {
    GLint w = 0, h = 0;
#ifdef __EMSCRIPTEN__ // WebGL cannot tell: no level is known, nothing is read back
    (void)level;
    *width = w;
    *height = h;
    return;
#endif
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    *width = w;
    *height = h;
}

int brixTexInternalFormat() {
#ifdef __EMSCRIPTEN__
    auto known = webTextureFormats.find(glsBoundTexture(glsActiveUnit()));
    return known == webTextureFormats.end() ? BRIX_FORMAT_RGBA8 : known->second;
#endif
    GLint format = GL_RGBA8;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    return format;
}

void brixTexReadAlpha(int level, unsigned char* out) {
    // Rows of alpha bytes come back with no padding: a 3-texel row takes 3 bytes, not 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_ALPHA, GL_UNSIGNED_BYTE, out);
}

void brixCopyFramebufferToTexture(int x, int y, int width, int height) {
    // Level 0 must already hold at least width x height texels, since glCopyTexSubImage2D writes
    // into existing storage.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}
