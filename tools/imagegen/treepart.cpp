// treepart.jpg: one leaf, white on black. Its red channel becomes the alpha of the tile
// field's rotated squares, so the leaf fills the square along its diagonal, keeps a black
// border (the mask is clamped) and has a soft edge. Faint veins let the picture under
// each shard show through a little.
#include <cmath>

#include "lib/noise.h"
#include "pictures.h"

Image makeTreepart() {
    const int size = 256, ss = 4; // 4x4 supersampling for the fine veins
    const int big = size * ss;
    Gray alpha = makeGray(big, big, 0.f);
    const float pi = 3.14159265f;
    // Leaf axis along the diagonal from the lower-left (stem) to the upper-right (tip).
    const float ax = 0.70710678f, ay = -0.70710678f;
    const float baseX = 0.16f, baseY = 0.84f, length = 1.02f;
    const float px = 1.f / big; // one pixel of the big render, in picture units
    for (int y = 0; y < big; y++)
        for (int x = 0; x < big; x++) {
            float fx = (x + 0.5f) * px - baseX, fy = (y + 0.5f) * px - baseY;
            float along = (fx * ax + fy * ay) / length; // 0 at the stem, 1 at the tip
            // The midrib bows a little to one side.
            float across = (-fx * ay + fy * ax) / length - 0.05f * std::sin(pi * clamp01f(along));
            float a = 0.f;
            if (along > 0.f && along < 1.f) {
                // Ovate outline: widest a third of the way up, a drawn-out tip.
                float half = 0.30f * std::pow(std::sin(pi * std::pow(along, 0.75f)), 0.9f);
                // A gently wavy, slightly serrated margin.
                half *= 1.f + 0.012f * std::sin(along * 95.f) +
                        0.04f * gradientNoise2(along * 6.f, across > 0 ? 1.5f : 7.5f, 0, 11);
                float edge = std::fabs(across) - half;
                float soft = 0.035f; // the soft rim, about 9 pixels of the stored picture
                a = smoothstepf(soft, -soft, edge);
                // Midrib and paired side veins angled towards the tip.
                float rib = std::fabs(across) / 0.006f;
                float side = std::fabs(std::sin((along - std::fabs(across) * 1.3f) * 34.f));
                float sideVein =
                    smoothstepf(0.06f, 0.f, side) * smoothstepf(0.f, 0.05f, std::fabs(across));
                float vein = std::fmax(smoothstepf(1.5f, 0.5f, rib), 0.6f * sideVein);
                a *= 1.f - 0.22f * vein * smoothstepf(0.95f, 0.6f, along);
            }
            // The stalk, from the leaf's base towards the corner.
            if (along <= 0.02f && along > -0.12f) {
                float w = 0.012f * (1.f + along * 3.f);
                a = std::fmax(a, smoothstepf(w + 0.01f, w - 0.01f, std::fabs(across)));
            }
            at(alpha, x, y) = a;
        }
    Gray small = resizeGray(alpha, size, size);
    blurGray(small, 0.8f, false);
    Image im = makeImage(size, size, {0, 0, 0});
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float a = clamp01f(at(small, x, y));
            setPixel(im, x, y, {a, a, a});
        }
    return im;
}
