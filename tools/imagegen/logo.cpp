// sorven_logo.jpg: placeholder, replaced below.
#include "pictures.h"
#include "text.h"

Image makeLogo(const Fonts& fonts) {
    Gray m = makeGray(1024, 1024, 0.f);
    drawTextCentred(m, fonts.sansBold, "SORVEN 02", 80.f, 10.f, 512.f, 540.f);
    Image im = makeImage(1024, 1024, {0, 0, 0});
    addTinted(im, m, {1, 1, 1});
    return im;
}
