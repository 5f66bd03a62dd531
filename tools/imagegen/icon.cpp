// sorven02.png: the program's icon for the desktop's menus, 256 x 256 RGBA. The logo in
// brief: a sliced "S" with the cold glow of the name over a warm "02", on a dark rounded
// tile with see-through corners.
#include <cmath>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "lettering.h"
#include "pictures.h"
#include "text.h"

namespace {

const int kSize = 256;

// Coverage of the rounded tile at a pixel; outside it the icon is transparent.
float tileCoverage(int x, int y) {
    const float c = kSize * 0.5f, half = 120.f, radius = 36.f;
    float dx = std::fabs(x + 0.5f - c) - half + radius;
    float dy = std::fabs(y + 0.5f - c) - half + radius;
    float ox = std::fmax(dx, 0.f), oy = std::fmax(dy, 0.f);
    float d = std::sqrt(ox * ox + oy * oy) + std::fmin(std::fmax(dx, dy), 0.f) - radius;
    return clamp01(0.5f - d);
}

} // namespace

Image makeIcon(const Fonts& fonts) {
    const int size = kSize;
    const float c = size * 0.5f;
    Image icon = makeImage(size, size, {0, 0, 0});

    // The tile, with a faint vertical sheen.
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float t = tileCoverage(x, y), sheen = 1.f - float(y) / size;
            setPixel(icon, x, y,
                     Rgb{0.05f, 0.07f, 0.12f} * t + Rgb{0.03f, 0.05f, 0.10f} * (t * sheen));
        }

    // The letter, sliced across with the lower part slid right, as in the logo.
    const float letterSize = 190.f;
    float cap = capHeight(fonts.sansBold, letterSize);
    float base = c + 0.5f * cap - 22.f;
    Gray letter = makeGray(size, size, 0.f);
    drawTextCentred(letter, fonts.sansBold, "S", letterSize, 0.f, c - 4.f, base);
    float sliceY = base - cap * 0.45f, gap = 6.f, slide = 8.f;
    Gray sliced = makeGray(size, size, 0.f);
    for (int y = 0; y < size; y++) {
        float fy = y + 0.5f, keep = clamp01(std::fabs(fy - sliceY) - 0.5f * gap + 0.5f);
        for (int x = 0; x < size; x++) {
            float v =
                fy > sliceY ? sampleGray(letter, x + 0.5f - slide, fy, false) : at(letter, x, y);
            at(sliced, x, y) = v * keep;
        }
    }

    const float numSize = 54.f;
    float numBase = base + 12.f + capHeight(fonts.sans, numSize);
    Gray number = makeGray(size, size, 0.f);
    drawTextCentred(number, fonts.sans, "02", numSize, 5.f, c + 4.f, numBase, 3.f);

    addGlow(icon, sliced, {0.30f, 0.55f, 1.00f}, 14.f, 0.7f);
    addGlow(icon, number, {1.00f, 0.55f, 0.20f}, 6.f, 0.9f);
    addRamp(icon, sliced, {1.00f, 1.00f, 1.00f}, {0.72f, 0.84f, 1.00f}, base - cap, base);
    addRamp(icon, number, {1.00f, 0.93f, 0.80f}, {1.00f, 0.78f, 0.50f}, numBase - 40.f, numBase);
    for (float& v : icon.rgb)
        v = clamp01(v);
    return icon;
}

bool writeIcon(const std::string& path, const Fonts& fonts) {
    Image icon = makeIcon(fonts);
    // RGBA: the tile opaque, its rounded corners see-through on any menu's background.
    std::vector<unsigned char> bytes(size_t(icon.w) * icon.h * 4);
    for (int y = 0; y < icon.h; y++)
        for (int x = 0; x < icon.w; x++) {
            size_t p = size_t(y) * icon.w + x;
            float alpha = tileCoverage(x, y);
            for (int k = 0; k < 3; k++) {
                float v = alpha > 0.f ? clamp01(icon.rgb[p * 3 + k] / alpha) : 0.f;
                bytes[p * 4 + k] = (unsigned char)std::lround(v * 255.f);
            }
            bytes[p * 4 + 3] = (unsigned char)std::lround(alpha * 255.f);
        }
    return stbi_write_png(path.c_str(), icon.w, icon.h, 4, bytes.data(), icon.w * 4) != 0;
}
