// Writes the seed corpora of the fuzz harnesses from content we make ourselves: small
// JPEGs of several layouts, short Ogg streams (one link and chained ones) and a
// well-formed archive for the harness's directory. Run at build time.
#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <jpeglib.h>

#include "audio/ogg_fixture.h"

namespace {

// Success depends only on whether the file opens and whether fclose reports an error.
bool writeFile(const std::string& path, const void* data, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    fwrite(data, 1, size, f);
    return fclose(f) == 0;
}

struct JpegSeed {
    const char* name;
    int width, height, components, quality;
    bool progressive;
    int hSample; // luma sampling factor: 1 for 4:4:4, 2 for 4:2:0
};

// Compresses into a memory buffer that libjpeg grows as needed, then writes that buffer to path;
// it returns false only when writing the file fails.
bool writeJpeg(const std::string& path, const JpegSeed& s) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = (JDIMENSION)s.width;
    c.image_height = (JDIMENSION)s.height;
    c.input_components = s.components;
    // Three components are taken as RGB; any other count is encoded as greyscale.
    c.in_color_space = s.components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // jpeg_set_defaults reads in_color_space, so the colour space must be set first; quality,
    // progression and sampling are applied afterwards so the defaults do not overwrite them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, s.quality, TRUE);
    if (s.progressive) jpeg_simple_progression(&c);
    // Luma gets factor hSample in both directions while chroma keeps factor 1, so 2 gives 4:2:0
    // and 1 gives 4:4:4; greyscale keeps the defaults.
    if (s.components == 3) {
        c.comp_info[0].h_samp_factor = s.hSample;
        c.comp_info[0].v_samp_factor = s.hSample;
    }
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row((size_t)s.width * s.components);
    while (c.next_scanline < c.image_height) {
        // A deterministic diagonal pattern, the same on every run; for example, x = 2, scanline 1
        // and k = 1 give 74 + 11 + 80 = 165.
        for (int x = 0; x < s.width; x++)
            for (int k = 0; k < s.components; k++)
                row[(size_t)x * s.components + k] =
                    (unsigned char)((x * 37 + (int)c.next_scanline * 11 + k * 80) & 0xFF);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    // size is set by jpeg_finish_compress; the buffer is freed only after the compressor is
    // destroyed.
    bool ok = writeFile(path, buffer, size);
    jpeg_destroy_compress(&c);
    free(buffer);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_seeds OUTPUT_DIR\n");
        return 2;
    }
    std::string out = argv[1];
    // Errors from mkdir are ignored, so directories that already exist are fine; the empty suffix
    // creates the output directory itself.
    for (const char* dir : {"", "/jpeg", "/ogg", "/archive"})
        mkdir((out + dir).c_str(), 0755);

    const JpegSeed jpegs[] = {
        {"rgb_8x8.jpg", 8, 8, 3, 90, false, 2},      {"rgb_17x33.jpg", 17, 33, 3, 50, false, 2},
        {"progressive.jpg", 64, 16, 3, 75, true, 2}, {"rgb_444.jpg", 32, 32, 3, 95, false, 1},
        {"one_pixel.jpg", 1, 1, 3, 90, false, 1},    {"grey.jpg", 8, 8, 1, 90, false, 1},
    };
    for (const JpegSeed& s : jpegs)
        if (!writeJpeg(out + "/jpeg/" + s.name, s)) return 1;

    struct OggSeed {
        const char* name;
        std::vector<OggLink> links;
    } oggs[] = {
        {"mono_22050.ogg", {{1, 22050, 0.2, 440.0, 0.5f, 0}}},
        {"stereo_44100.ogg", {{2, 44100, 0.3, 440.0, 0.5f, 0}}},
        {"chained.ogg", {{2, 44100, 0.1, 440.0, 0.5f, 0}, {1, 22050, 0.1, 660.0, 0.5f, 0}}},
        {"three_channels.ogg", {{3, 32000, 0.1, 440.0, 0.5f, 0}}},
    };
    for (const OggSeed& s : oggs) {
        std::string bytes = encodeOgg(s.links.data(), (int)s.links.size());
        // An empty result from encodeOgg counts as a failure, like a failed write, and gives exit
        // status 1.
        if (bytes.empty() || !writeFile(out + "/ogg/" + s.name, bytes.data(), bytes.size()))
            return 1;
    }

    // The harness's directory covers bytes 0 to 1116; one archive holds them all, one
    // stops inside the third member.
    std::vector<unsigned char> archive(1116);
    // Each byte is i * 7 truncated to 8 bits; for example, i = 40 gives 280, which is stored as
    // 24.
    for (size_t i = 0; i < archive.size(); i++)
        archive[i] = (unsigned char)(i * 7);
    if (!writeFile(out + "/archive/whole.dat", archive.data(), archive.size())) return 1;
    // Only the first 500 bytes are written, which ends the file partway through.
    if (!writeFile(out + "/archive/cut.dat", archive.data(), 500)) return 1;
    return 0;
}
