// What the show's picture comparisons share: a moment of the show rendered with fixed band
// levels and a given seed, and the difference of two such pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Opens a headless window of width x height with a 16:9 picture on the shader backend
// (whose content both backends can draw), builds the show's content and draws one frame of
// the tile field, which takes the tile tables' random numbers once, so that no compared
// picture does. Returns "" when all went well, else what failed.
std::string openShowForPictures(int width, int height);

// The show's frame at show time t (patterns) with band-2 beat count n2, the grain and
// jitter drawn from seed, read back as RGBA rows.
std::vector<unsigned char> renderShowPicture(float t, int n2, uint32_t seed);

struct PictureDifference {
    int worst = 0;                   // the largest difference of a colour channel
    int p999 = 0;                    // the 99.9th percentile of the colour channels' differences
    long far = 0;                    // colour channels more than 4 levels apart
    long lit = 0;                    // colour channels of the reference above 8 (not black)
    std::vector<unsigned char> diff; // the difference ×32, opaque
};

PictureDifference comparePictures(const std::vector<unsigned char>& picture,
                                  const std::vector<unsigned char>& reference);

// build/test-output/<folder>/, made if missing; ends with a slash.
std::string pictureOutputDir(const char* folder);

// Both pictures made opaque (the letterbox bars hold alpha 0) and written beside their
// difference: <base>-<name>.png, <base>-<referenceName>.png and <base>-diff32.png.
void writePicturePair(const std::string& base, const char* name, std::vector<unsigned char> picture,
                      const char* referenceName, std::vector<unsigned char> reference,
                      const PictureDifference& d);
