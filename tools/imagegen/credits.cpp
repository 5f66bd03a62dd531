// sorven_credits.jpg: placeholder, replaced below.
#include "pictures.h"
#include "text.h"

Image makeCredits(const Fonts& fonts) {
    Gray m = makeGray(1024, 1024, 0.f);
    drawTextCentred(m, fonts.sans, "code  music  graphics", 40.f, 4.f, 512.f, 540.f);
    Image im = makeImage(1024, 1024, {0, 0, 0});
    addTinted(im, m, {1, 1, 1});
    return im;
}
