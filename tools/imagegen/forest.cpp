// forest.jpg: placeholder panorama, replaced below.
#include <cmath>

#include "noise.h"
#include "pictures.h"

Image makeForest() {
    const int w = 2048, h = 1024;
    Image im = makeImage(w, h, {0, 0, 0});
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            float az = 6.2831853f * (x + 0.5f) / w, pol = 3.14159265f * (y + 0.5f) / h;
            float dx = std::sin(az) * std::sin(pol), dy = std::cos(pol),
                  dz = std::sin(pol) * std::cos(az);
            float n = fbm3(dx * 4, dy * 4, dz * 4, 6, 0.5f, 1);
            setPixel(im, x, y, {0.3f + 0.2f * n, 0.3f + 0.2f * n, 0.35f});
        }
    return im;
}
