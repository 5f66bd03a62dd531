#include "resources/jpeg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "app/error.h"
#include "render/gl.h"
#include "resources/archive.h"
#include "resources/loading.h"
#include "util/math.h"

namespace {

// libjpeg's own handler prints and calls exit(); ours names the asset and takes the
// engine's fatal path, so the display is restored and the message box says what broke.
struct JpegErrorManager {
    jpeg_error_mgr base;
    const char* path;
};

[[noreturn]] void jpegFatal(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    const JpegErrorManager* err = (const JpegErrorManager*)cinfo->err;
    brixFatalf("error decoding %s: %s", err->path, message);
}

// Warnings are corrupt or truncated data (libjpeg would fill the rest with grey and go
// on); our assets are generated, so any of them is a broken asset. Trace messages
// (level > 0) are ignored.
void jpegMessage(j_common_ptr cinfo, int level) {
    if (level < 0) jpegFatal(cinfo);
}

} // namespace

unsigned char* brixDecodeJpeg(const char* path, int* width, int* height) {
    FILE* file = brixOpenFile(path);

    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = jpegFatal;
    err.base.emit_message = jpegMessage;
    err.path = path;
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);

    // Every caller copies three bytes per pixel: a grey or CMYK file would read past
    // the rows, so it is refused here.
    if (cinfo.output_components != 3)
        brixFatalf("error decoding %s: %d colour components, expected 3", path,
                   cinfo.output_components);

    int w = (int)cinfo.output_width;
    int h = (int)cinfo.output_height;
    size_t rowBytes = (size_t)w * 3;
    unsigned char* image = (unsigned char*)malloc(rowBytes * (size_t)h);
    // Rows are decoded straight into the result; several at a time where libjpeg
    // offers them (its output can come in groups of up to max_v_samp_factor rows).
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[4];
        int want = h - (int)cinfo.output_scanline;
        if (want > 4) want = 4;
        for (int i = 0; i < want; i++)
            rows[i] = image + rowBytes * (cinfo.output_scanline + (JDIMENSION)i);
        jpeg_read_scanlines(&cinfo, rows, (JDIMENSION)want);
    }

    *width = w;
    *height = h;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    fclose(file);
    return image;
}

// The power-of-two size of an image side. brixPow2Size gives 0 for a side of 1, which
// would leave no room for the image's one row or column: 1 is a power of two itself.
// Above 65536 stays 0 (no GL takes such a texture).
static int textureSize(int size) {
    if (size == 1) return 1;
    return brixPow2Size(size);
}

Texture* brixLoadTexture(const char* colourPath, const char* alphaPath, PixelFilter filter,
                         Vec3 scale, uint32_t flags) {
    uint32_t effective = flags & textureCreateFlagMask;
    Texture* texture = (Texture*)calloc(1, sizeof(Texture));

    int width = 0, height = 0;
    unsigned char* colour = nullptr;
    unsigned char* alpha = nullptr;
    if (colourPath) {
        int alphaWidth = 0, alphaHeight = 0;
        if (alphaPath) alpha = brixDecodeJpeg(alphaPath, &alphaWidth, &alphaHeight);
        colour = brixDecodeJpeg(colourPath, &width, &height);
        // The alpha image is indexed with the colour image's rows and columns.
        if (alpha && (alphaWidth != width || alphaHeight != height))
            brixFatalf("error loading %s: alpha image %s is %d x %d, colour image %d x %d",
                       colourPath, alphaPath, alphaWidth, alphaHeight, width, height);
    } else {
        if (!alphaPath) brixFatal("stoopid");
        alpha = brixDecodeJpeg(alphaPath, &width, &height);
        colour = (unsigned char*)malloc((size_t)width * height * 3);
        memset(colour, 255, (size_t)width * height * 3);
    }

    int width2 = textureSize(width);
    int height2 = textureSize(height);
    if (!width2 || !height2)
        brixFatalf("error loading %s: %d x %d is too large for a texture",
                   colourPath ? colourPath : alphaPath, width, height);
    size_t texelCount = (size_t)width2 * height2;
    unsigned char* upload = (unsigned char*)malloc(texelCount * 4);
    memset(upload, 255, texelCount * 4);

    for (int r = 0; r < height; r++) {
        const unsigned char* src = colour + (size_t)r * width * 3;
        const unsigned char* srcAlpha = alpha ? alpha + (size_t)r * width * 3 : nullptr;
        unsigned char* dst = upload + (size_t)r * width2 * 4;
        for (int c = 0; c < width; c++, src += 3, dst += 4) {
            uint32_t R = src[0], G = src[1], B = src[2];
            uint32_t A = srcAlpha ? srcAlpha[(size_t)c * 3] : 255u;
            if (filter) {
                uint32_t out = filter(R | G << 8 | B << 16 | A << 24);
                R = out & 0xff;
                G = (out >> 8) & 0xff;
                B = (out >> 16) & 0xff;
                A = out >> 24;
            }
            dst[0] = (unsigned char)R;
            dst[1] = (unsigned char)G;
            dst[2] = (unsigned char)B;
            dst[3] = (unsigned char)A;
        }
    }

    GLuint name = 0;
    glGenTextures(1, &name);
    texture->glName = name;
    texture->unitFlags = effective;
    texture->width = width2;
    texture->height = height2;
    texture->scaleR = scale.z;
    texture->scaleS = (float)((double)width / width2 * scale.x);
    texture->scaleT = (float)((double)height / height2 * scale.y);

    glBindTexture(GL_TEXTURE_2D, name);
    if (effective & 0x20)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width2, height2, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     upload);
    else
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, width2, height2, GL_RGBA, GL_UNSIGNED_BYTE,
                          upload);

    free(colour);
    free(alpha);
    free(upload);
    brixLoadingStep();
    return texture;
}
