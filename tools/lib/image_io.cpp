/*
 * Wraps libjpeg for JPEG encoding and decoding, and stb for PNG writing and for reading other
 * formats. The stb implementations are compiled into this file as static functions, with their
 * warnings silenced. Each function opens and closes its own file, except readJpegHeader, which
 * works on the caller's open stream.
 */
#include "lib/image_io.h"

#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

bool writeJpeg(const std::string& path, const std::vector<unsigned char>& rgb, int width,
               int height, const JpegOptions& options) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // libjpeg's standard error manager handles fatal errors by ending the process. So the JPEG
    // functions here return false only when the file cannot be opened or closed.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it must be set first; quality and sampling are
    // then set on top of the defaults.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.optimize_coding = options.optimizeCoding ? TRUE : FALSE;
    if (options.fullChroma) {
        // The defaults subsample only the luma's partners: 2x2 luma against 1x1 chroma.
        cinfo.comp_info[0].h_samp_factor = 1;
        // Component 0 is luma; lowering its factors to match the chroma's 1x1 leaves no component
        // subsampled.
        cinfo.comp_info[0].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Rows are packed at width * 3 bytes, top first. The cast only satisfies libjpeg's
        // non-const row type.
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(cinfo.next_scanline) * width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Buffered bytes are written out at close, so its result is the write's success.
    return std::fclose(f) == 0;
}

namespace {

// A decompressor on an open file, its header read.
struct JpegSource {
    jpeg_decompress_struct cinfo;
    // cinfo.err points at this member, so a JpegSource must stay where it was when openJpeg ran.
    jpeg_error_mgr jerr;
};

void openJpeg(JpegSource& src, std::FILE* f) {
    src.cinfo.err = jpeg_std_error(&src.jerr);
    jpeg_create_decompress(&src.cinfo);
    jpeg_stdio_src(&src.cinfo, f);
    jpeg_read_header(&src.cinfo, TRUE);
}

} // namespace

JpegHeader readJpegHeader(std::FILE* f) {
    JpegSource src;
    openJpeg(src, f);
    JpegHeader h;
    h.width = int(src.cinfo.image_width);
    h.height = int(src.cinfo.image_height);
    h.components = src.cinfo.num_components;
    // This is the colour space as stored, not the one decoding would deliver.
    h.ycbcr = src.cinfo.jpeg_color_space == JCS_YCbCr;
    h.progressive = src.cinfo.progressive_mode;
    jpeg_destroy_decompress(&src.cinfo);
    return h;
}

bool readJpeg(const std::string& path, std::vector<unsigned char>* pixels, int* width, int* height,
              int* components) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    JpegSource src;
    openJpeg(src, f);
    jpeg_decompress_struct& cinfo = src.cinfo;
    // Starting fills in the output size. By default a YCbCr file decodes to 3 RGB components and a
    // grayscale one to 1.
    jpeg_start_decompress(&cinfo);
    *width = int(cinfo.output_width);
    *height = int(cinfo.output_height);
    *components = cinfo.output_components;
    size_t stride = size_t(cinfo.output_width) * cinfo.output_components;
    pixels->resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &(*pixels)[size_t(cinfo.output_scanline) * stride];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return true;
}

bool writePng(const std::string& path, const unsigned char* pixels, int width, int height,
              int components, bool flipRows) {
    // The flip is a global stb setting, so it is set on every call rather than left over from the
    // previous one.
    stbi_flip_vertically_on_write(flipRows ? 1 : 0);
    return stbi_write_png(path.c_str(), width, height, components, pixels, width * components) != 0;
}

bool readImage(const std::string& path, std::vector<unsigned char>* pixels, int* width, int* height,
               int components) {
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), width, height, &channels, components);
    if (!data) return false;
    // stb returns the requested number of channels whatever the file holds, so the size is width *
    // height * components.
    pixels->assign(data, data + size_t(*width) * *height * components);
    stbi_image_free(data);
    return true;
}
