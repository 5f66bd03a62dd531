/*
 * Turns float images into 8-bit samples, writes them as baseline JPEGs through libjpeg, and
 * decodes a file back into 8-bit rows. quantize yields the packed rows writeJpeg expects: three
 * bytes per pixel, top row first. readJpeg reports the decoder's own component count, so callers
 * must check it before treating the rows as RGB.
 */
#include "jpeg_io.h"

#include <cmath>
#include <cstdio>

#include <jpeglib.h>

#include "noise.h"

std::vector<unsigned char> quantize(const Image& im, bool dither) {
    std::vector<unsigned char> out(im.rgb.size());
    for (size_t i = 0; i < im.rgb.size(); i++) {
        // Samples are taken as 0..1; for example 0.5 becomes 127.5 before rounding.
        float v = im.rgb[i] * 255.f;
        // Triangular dither of one step hides banding in the soft gradients; it is a
        // function of the sample index, so the bytes are the same on every build.
        if (dither) v += hashFloat(uint32_t(i)) - hashFloat(uint32_t(i) ^ 0x5bd1e995u);
        long q = std::lround(v);
        // Dither or out-of-range floats can land outside 0..255, so the result is clamped rather
        // than wrapped.
        out[i] = (unsigned char)(q < 0 ? 0 : (q > 255 ? 255 : q));
    }
    return out;
}

bool writeJpeg(const std::string& path, const std::vector<unsigned char>& rgb, int w, int h,
               const JpegOptions& options) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // TRUE limits the quantization tables to baseline-compatible values.
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.optimize_coding = TRUE; // still baseline: only the Huffman tables change
    // Defaults sample luma at 2x2 against 1x1 chroma; setting luma to 1x1 makes all three
    // components equal, giving 4:4:4.
    if (options.fullChroma) {
        cinfo.comp_info[0].h_samp_factor = 1;
        cinfo.comp_info[0].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes non-const rows but only reads them; each row starts at next_scanline * w *
        // 3.
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(cinfo.next_scanline) * w * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return fclose(f) == 0;
}

bool readJpeg(const std::string& path, std::vector<unsigned char>* rgb, int* w, int* h,
              int* components) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    *w = int(cinfo.output_width);
    *h = int(cinfo.output_height);
    *components = cinfo.output_components;
    // output_components may be 1 for a grayscale file, so the buffer follows it rather than
    // assuming 3.
    size_t stride = size_t(cinfo.output_width) * cinfo.output_components;
    rgb->resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &(*rgb)[size_t(cinfo.output_scanline) * stride];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    fclose(f);
    return true;
}
