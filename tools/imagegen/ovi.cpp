// ovi.jpg: placeholder, replaced below.
#include "noise.h"
#include "pictures.h"

Image makeOvi() {
    Image im = makeImage(1024, 512, {0.4f, 0.3f, 0.2f});
    return im;
}
