/*
 * Implements the shared test helpers. GLTest skips a test when testOpenGL fails, and fixtureDir
 * makes one temporary directory per process, on its first call, and removes it at exit. writeJpeg
 * and writeBytes put their files in that directory and return full paths. readBytes reads back any
 * file, and readTexture copies one texture level out of GL as tightly packed RGBA.
 */
#include "fixtures.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "gl_context.h"

void GLTest::SetUp() {
    if (!testOpenGL()) GTEST_SKIP() << "no GL context";
}

const std::string& fixtureDir() {
    static std::string dir;
    // The directory is made on the first call only; every later call returns the same path.
    if (dir.empty()) {
        char tmpl[] = "/tmp/brix_resources_XXXXXX";
        // mkdtemp fills in the XXXXXX in place; without a directory no fixture file can be
        // written, so the process aborts.
        if (!mkdtemp(tmpl)) abort();
        dir = tmpl;
        // The lambda captures nothing, so it converts to the function pointer atexit wants, and it
        // can use dir because dir is static.
        atexit([] { system(("rm -rf '" + dir + "'").c_str()); });
    }
    return dir;
}

std::string writeJpeg(const std::string& name, int width, int height, int components,
                      const std::function<void(int, int, unsigned char*)>& pixel, int quality) {
    std::string path = fixtureDir() + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    // Any count other than 3 is written as grayscale.
    cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row((size_t)width * components);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < width; x++) {
            // Three bytes, so the callback may always fill an RGB pixel; only the first components
            // bytes are copied into the row.
            unsigned char px[3];
            pixel(x, (int)cinfo.next_scanline, px);
            for (int c = 0; c < components; c++)
                row[(size_t)x * components + c] = px[c];
        }
        JSAMPROW r = row.data();
        // Writes one row per call, top row first, as next_scanline advances.
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    fclose(f);
    return path;
}

std::vector<unsigned char> readBytes(const std::string& path) {
    std::vector<unsigned char> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    // A file that cannot be opened gives an empty vector.
    if (!f) return bytes;
    int c;
    while ((c = fgetc(f)) != EOF)
        bytes.push_back((unsigned char)c);
    fclose(f);
    return bytes;
}

std::string writeBytes(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::string path = fixtureDir() + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
}

std::vector<unsigned char> readTexture(unsigned name, int level, int* width, int* height) {
    glBindTexture(GL_TEXTURE_2D, name);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    *width = w;
    *height = h;
    // Sized before the check, so a missing level comes back as an empty vector with a size of 0 x
    // 0.
    std::vector<unsigned char> texels((size_t)w * h * 4);
    if (w && h) {
        // Rows are read without padding, matching the w * h * 4 buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
    return texels;
}
