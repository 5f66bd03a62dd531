// Baseline JPEG output through libjpeg, and a plain decode for the generator's own check.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"

struct JpegOptions {
    int quality = 92;
    bool fullChroma = false; // 4:4:4 instead of 4:2:0, for sharp coloured edges
    bool dither = true;      // off where pure black must stay exactly black
};

// 8-bit RGB rows, top first, as stored in the file.
std::vector<unsigned char> quantize(const Image& im, bool dither);
bool writeJpeg(const std::string& path, const std::vector<unsigned char>& rgb, int w, int h,
               const JpegOptions& options);
// Decodes with libjpeg's defaults; returns false if the file cannot be read.
bool readJpeg(const std::string& path, std::vector<unsigned char>* rgb, int* w, int* h,
              int* components);
