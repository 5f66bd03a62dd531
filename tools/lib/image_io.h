// Reading and writing the generators' pictures: JPEG through libjpeg (the show's maps and
// pictures), PNG through stb (previews, contact sheets, analysis plots). Pixels are 8-bit
// rows, top first, as stored in the files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct JpegOptions {
    int quality = 92;
    bool fullChroma = false;    // 4:4:4 instead of 4:2:0: sharp colour edges, normal maps
    bool optimizeCoding = true; // still baseline: only the Huffman tables change
};

bool writeJpeg(const std::string& path, const std::vector<unsigned char>& rgb, int width,
               int height, const JpegOptions& options);
// How a JPEG is stored, from its header; the stream is left after the header.
struct JpegHeader {
    int width = 0, height = 0, components = 0;
    bool ycbcr = false;
    bool progressive = false;
};
JpegHeader readJpegHeader(std::FILE* f);
// Decodes with libjpeg's defaults; false if the file cannot be read.
bool readJpeg(const std::string& path, std::vector<unsigned char>* pixels, int* width, int* height,
              int* components);

// components: 3 (RGB) or 4 (RGBA). flipRows writes the rows bottom first, for pixels
// read back from GL.
bool writePng(const std::string& path, const unsigned char* pixels, int width, int height,
              int components, bool flipRows = false);
// Any format stb reads (PNG, JPEG), converted to `components` channels.
bool readImage(const std::string& path, std::vector<unsigned char>* pixels, int* width, int* height,
               int components);
