#include "resources/jpeg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "core/hooks.h"
#include "core/error.h"
#include "render/state.h"
#include "render/textures.h"
#include "render/texunit.h"
#include "resources/archive.h"
#include "resources/boxfilter.h"
#include "core/math.h"
#include "core/scratch.h"

namespace {

// libjpeg's own handler prints and calls exit(); ours names the asset and takes the
// engine's fatal path, so the display is restored and the message box says what broke.
struct JpegErrorManager {
    jpeg_error_mgr base;
    const char* path;
    FILE* file;
    void* owned[2]; // malloc'd buffers of the caller's, freed with the decoder
};

// A refused file gives back the decoder's memory and the stream before the fatal path,
// which shows a box first and may wait on the viewer for long.
void jpegAbandon(j_common_ptr cinfo) {
    JpegErrorManager* err = (JpegErrorManager*)cinfo->err;
    jpeg_destroy(cinfo);
    if (err->file) fclose(err->file);
    err->file = nullptr;
    for (void*& buffer : err->owned) {
        free(buffer);
        buffer = nullptr;
    }
}

[[noreturn]] void jpegFatal(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    const char* path = ((const JpegErrorManager*)cinfo->err)->path;
    jpegAbandon(cinfo);
    brixFatalf("error decoding %s: %s", path, message);
}

// Warnings are corrupt or truncated data (libjpeg would fill the rest with grey and go
// on); our assets are generated, so any of them is a broken asset. Trace messages
// (level > 0) are ignored.
void jpegMessage(j_common_ptr cinfo, int level) {
    if (level < 0) jpegFatal(cinfo);
}

// The largest texture side of the current context. Without a context (a tool decoding
// images) the query leaves nothing, and the largest side any GL takes stands in.
int maxTextureSide() {
    int side = brixMaxTextureSize();
    return side > 0 ? side : 65536;
}

struct JpegReader {
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    FILE* file;
    int width, height;
};

// Opens the asset and starts decompression with libjpeg's defaults, except that the
// samples may be asked for as RGBA (libjpeg-turbo appends an opaque alpha; the colour
// values are those of RGB output).
void jpegOpen(JpegReader* r, const char* path, bool rgba) {
    r->file = brixOpenFile(path);
    r->cinfo.err = jpeg_std_error(&r->err.base);
    r->err.base.error_exit = jpegFatal;
    r->err.base.emit_message = jpegMessage;
    r->err.path = path;
    r->err.file = r->file;
    r->err.owned[0] = r->err.owned[1] = nullptr;
    jpeg_create_decompress(&r->cinfo);
    jpeg_stdio_src(&r->cinfo, r->file);
    jpeg_read_header(&r->cinfo, TRUE);
    // The sides come from the file: one that no texture can hold is refused before
    // anything is sized from it.
    const int maxSide = maxTextureSide();
    if (r->cinfo.image_width > (JDIMENSION)maxSide || r->cinfo.image_height > (JDIMENSION)maxSide) {
        unsigned width = r->cinfo.image_width, height = r->cinfo.image_height;
        jpegAbandon((j_common_ptr)&r->cinfo);
        brixFatalf("error loading %s: %u x %u is larger than the largest texture side %d", path,
                   width, height, maxSide);
    }
    // Every user takes three colour bytes per pixel: a grey or CMYK file would be read
    // out of bounds, so it is refused here.
    if (r->cinfo.out_color_space != JCS_RGB || r->cinfo.num_components != 3) {
        int components = r->cinfo.num_components;
        jpegAbandon((j_common_ptr)&r->cinfo);
        brixFatalf("error decoding %s: %d colour components, expected 3", path, components);
    }
    if (rgba) r->cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&r->cinfo);
    r->width = (int)r->cinfo.output_width;
    r->height = (int)r->cinfo.output_height;
}

// Decodes every row, top row first, into rows stride bytes apart.
void jpegReadRows(JpegReader* r, unsigned char* out, size_t stride) {
    jpeg_decompress_struct* cinfo = &r->cinfo;
    // Several rows per call where libjpeg has them (up to max_v_samp_factor at once).
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW rows[4];
        int want = (int)(cinfo->output_height - cinfo->output_scanline);
        if (want > 4) want = 4;
        for (int i = 0; i < want; i++)
            rows[i] = out + stride * (cinfo->output_scanline + i);
        jpeg_read_scanlines(cinfo, rows, (JDIMENSION)want);
    }
}

// Decodes the next count rows into rows stride bytes apart.
void jpegReadSomeRows(JpegReader* r, unsigned char* out, size_t stride, int count) {
    jpeg_decompress_struct* cinfo = &r->cinfo;
    for (int done = 0; done < count;) {
        JSAMPROW rows[4];
        int want = count - done;
        if (want > 4) want = 4;
        for (int i = 0; i < want; i++)
            rows[i] = out + stride * (done + i);
        done += (int)jpeg_read_scanlines(cinfo, rows, (JDIMENSION)want);
    }
}

void jpegClose(JpegReader* r) {
    jpeg_finish_decompress(&r->cinfo);
    jpeg_destroy_decompress(&r->cinfo);
    fclose(r->file);
}

// The power-of-two size of an image side. brixPow2Size gives 0 for a side of 1, which
// would leave no room for the image's one row or column: 1 is a power of two itself.
// Above 65536 stays 0 (no GL takes such a texture).
int textureSize(int size) {
    if (size == 1) return 1;
    return brixPow2Size(size);
}

// Rows decoded and sent to the GL at a time: a few hundred KiB for the widest pictures,
// where a whole picture would be 16 MiB of memory to touch only to be copied once.
enum { BAND_ROWS = 32 };

// Makes band rows first .. first + count - 1 of the texture from the decoded picture
// rows at their start (imageRows of them, RGBA from libjpeg): opaque white right of the
// picture and below it, the alpha image's red channel as alpha, or with no colour image
// the picture's red channel as alpha on white; then the filter on every picture texel.
void finishRows(unsigned char* band, size_t rowBytes, int first, int imageRows, int count,
                int width, bool colour, const unsigned char* alpha, PixelFilter filter) {
    const size_t widthBytes = (size_t)width * 4;
    for (int i = 0; i < imageRows; i++)
        memset(band + i * rowBytes + widthBytes, 255, rowBytes - widthBytes);
    memset(band + (size_t)imageRows * rowBytes, 255, (size_t)(count - imageRows) * rowBytes);
    if (colour && !alpha && !filter) return;
    for (int i = 0; i < imageRows; i++) {
        unsigned char* t = band + i * rowBytes;
        const unsigned char* a = alpha ? alpha + (size_t)(first + i) * width * 3 : nullptr;
        for (int c = 0; c < width; c++, t += 4) {
            if (!colour) {
                t[3] = t[0];
                t[0] = t[1] = t[2] = 255;
            } else if (a) {
                t[3] = a[(size_t)c * 3];
            }
            if (filter) {
                uint32_t in = (uint32_t)t[0] | (uint32_t)t[1] << 8 | (uint32_t)t[2] << 16 |
                              (uint32_t)t[3] << 24;
                uint32_t out = filter(in);
                t[0] = (unsigned char)out;
                t[1] = (unsigned char)(out >> 8);
                t[2] = (unsigned char)(out >> 16);
                t[3] = (unsigned char)(out >> 24);
            }
        }
    }
}

} // namespace

unsigned char* brixDecodeJpeg(const char* path, int* width, int* height) {
    JpegReader reader;
    jpegOpen(&reader, path, false);
    size_t rowBytes = (size_t)reader.width * 3;
    unsigned char* image = (unsigned char*)malloc(rowBytes * (size_t)reader.height);
    if (!image) {
        jpegAbandon((j_common_ptr)&reader.cinfo);
        brixFatalf("error loading %s: out of memory for %d x %d pixels", path, reader.width,
                   reader.height);
    }
    reader.err.owned[0] = image;
    jpegReadRows(&reader, image, rowBytes);
    *width = reader.width;
    *height = reader.height;
    jpegClose(&reader);
    return image;
}

Texture* brixLoadTexture(const char* colourPath, const char* alphaPath, PixelFilter filter,
                         Vec3 scale, uint32_t flags) {
    uint32_t effective = flags & textureCreateFlagMask;
    if (!colourPath && !alphaPath) brixFatal("stoopid");

    // The alpha image is decoded first; with a colour image it is only a side buffer.
    unsigned char* alpha = nullptr;
    int alphaWidth = 0, alphaHeight = 0;
    if (colourPath && alphaPath) alpha = brixDecodeJpeg(alphaPath, &alphaWidth, &alphaHeight);

    // The picture is decoded straight into the upload bands as RGBA: with only an alpha
    // image, that image's pixels are turned into white texels below.
    const char* picturePath = colourPath ? colourPath : alphaPath;
    JpegReader reader;
    jpegOpen(&reader, picturePath, true);
    reader.err.owned[0] = alpha;
    const int width = reader.width, height = reader.height;
    // The alpha image is indexed with the colour image's rows and columns.
    if (alpha && (alphaWidth != width || alphaHeight != height)) {
        jpegAbandon((j_common_ptr)&reader.cinfo);
        brixFatalf("error loading %s: alpha image %s is %d x %d, colour image %d x %d", colourPath,
                   alphaPath, alphaWidth, alphaHeight, width, height);
    }
    const int width2 = textureSize(width);
    const int height2 = textureSize(height);
    if (!width2 || !height2) {
        jpegAbandon((j_common_ptr)&reader.cinfo);
        brixFatalf("error loading %s: %d x %d is too large for a texture", picturePath, width,
                   height);
    }

    // Rows go to the GL in bands, through the mip chain that streams them, or all at once
    // for a single level and for images too thin to halve in two directions.
    const size_t rowBytes = (size_t)width2 * 4;
    const bool streamed = !(effective & BRIX_TU_NO_MIPMAPS) && width2 > 1 && height2 > 1;
    const int bandRows = streamed ? BAND_ROWS : height2;
    uint32_t name = brixGenTexture();
    brixBindTextureObject(name);
    BoxMipmapStream chain;
    if (streamed) brixBeginBoxMipmaps(&chain, width2, height2);

    // The band buffer comes from the scratch pool, whose pages stay mapped from one
    // texture to the next; fresh memory costs more to touch than decoding fills it.
    const size_t bytes = rowBytes * bandRows;
    void* mark = brixTempAlloc(0);
    const bool scratch = bytes <= SCRATCH_POOL_SIZE / 2;
    unsigned char* band =
        scratch ? (unsigned char*)brixTempAlloc((unsigned)bytes) : (unsigned char*)malloc(bytes);
    if (!band) {
        jpegAbandon((j_common_ptr)&reader.cinfo);
        brixFatalf("error loading %s: out of memory for a %d x %d texture", picturePath, width2,
                   height2);
    }
    if (!scratch) reader.err.owned[1] = band;
    for (int first = 0; first < height2; first += bandRows) {
        const int count = height2 - first < bandRows ? height2 - first : bandRows;
        const int imageRows = first >= height ? 0 : height - first < count ? height - first : count;
        jpegReadSomeRows(&reader, band, rowBytes, imageRows);
        finishRows(band, rowBytes, first, imageRows, count, width, colourPath != nullptr, alpha,
                   filter);
        if (streamed) brixBoxMipmapRows(&chain, band, count);
    }
    jpegClose(&reader);

    if (!streamed && (effective & BRIX_TU_NO_MIPMAPS))
        brixTexImage(0, BRIX_FORMAT_RGBA8, width2, height2, band);
    else if (!streamed)
        brixBuildBoxMipmaps(width2, height2, band);
    // The band lies above the chain's level 1 in the pool: released first.
    if (scratch)
        brixTempFree(mark);
    else
        free(band);
    if (streamed) brixEndBoxMipmaps(&chain);

    // The record last, so that nothing is left behind when a file is refused.
    Texture* texture = (Texture*)calloc(1, sizeof(Texture));
    if (!texture) brixFatalf("error loading %s: out of memory", picturePath);
    texture->glName = name;
    texture->unitFlags = effective;
    texture->width = width2;
    texture->height = height2;
    texture->scaleR = scale.z;
    texture->scaleS = (float)((double)width / width2 * scale.x);
    texture->scaleT = (float)((double)height / height2 * scale.y);

    free(alpha);
    brixProgress();
    return texture;
}
