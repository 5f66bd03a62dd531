// marble.jpg: pale veined marble that repeats seamlessly. It modulates the heads and the
// plane, so its body is near white (a multiplier that keeps the light) and the contrast
// lives in the veins: dark grey-blue ones and a few warm ones.
// Every noise term is periodic over the tile, including the warped inputs, so the
// picture wraps exactly.
#include <cmath>

#include "lib/noise.h"
#include "pictures.h"

Image makeMarble() {
    const int size = 1024;
    const float twoPi = 6.2831853f;
    Image im = makeImage(size, size, {0, 0, 0});
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            // Two levels of domain warping give the folded, flowing look of marble.
            float qx = fbmTile(u, v, 3, 5, 0.5f, 101), qy = fbmTile(u, v, 3, 5, 0.5f, 102);
            float rx = fbmTile(u + 0.18f * qx, v + 0.18f * qy, 4, 6, 0.5f, 103);
            float ry = fbmTile(u + 0.18f * qx, v + 0.18f * qy, 4, 6, 0.5f, 104);
            float wu = u + 0.10f * rx, wv = v + 0.10f * ry;

            // Main veins: level lines of a diagonal wave pushed around by the warp.
            // The wave makes whole turns across the tile, so it tiles too.
            float phase = twoPi * (2.f * wu + 1.f * wv) + 4.5f * fbmTile(wu, wv, 2, 6, 0.55f, 105);
            float main = 1.f - std::fabs(std::sin(phase));
            float mainVein = std::pow(main, 14.f);
            float mainHalo = std::pow(main, 3.f);
            // Fine crazing: ridges of a second warped noise field.
            float fine = 1.f - std::fabs(fbmTile(wu + 0.05f * qy, wv, 6, 6, 0.5f, 106));
            float fineVein = std::pow(fine, 28.f);
            // Warm veins follow a sparser field.
            float warm = 1.f - std::fabs(fbmTile(wu, wv + 0.05f * qx, 3, 5, 0.5f, 107));
            float warmVein = std::pow(warm, 40.f);

            // Cloudy body: cream with cool grey drifts.
            float cloud = fbmTile(u, v, 4, 7, 0.55f, 108);
            float speck = fbmTile(u, v, 64, 2, 0.5f, 109);
            Rgb base = mix(Rgb{1.0f, 0.99f, 0.965f}, Rgb{0.89f, 0.91f, 0.935f},
                           smoothstepf(-0.3f, 0.5f, cloud));
            base = base * (1.f + 0.025f * speck);
            Rgb c = mix(base, Rgb{0.74f, 0.76f, 0.81f}, 0.35f * mainHalo);
            c = mix(c, Rgb{0.17f, 0.2f, 0.27f}, 0.92f * mainVein);
            c = mix(c, Rgb{0.36f, 0.39f, 0.45f}, 0.6f * fineVein);
            c = mix(c, Rgb{0.66f, 0.47f, 0.26f}, 0.7f * warmVein);
            setPixel(im, x, y, c);
        }
    return im;
}
