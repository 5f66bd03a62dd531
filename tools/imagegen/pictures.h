// The show's nine pictures. Each generator is a pure function: same bytes on every build.
#pragma once

#include <string>

#include "canvas.h"

struct Font;

// The fonts the lettering uses, all from fonts-dejavu-core.
struct Fonts {
    Font* sans;
    Font* sansBold;
    Font* serif;
};

Image makeEnvi();
Image makeForest();
Image makeMarble();
Image makeCrack();
Image makeOvi();
Image makeLogo(const Fonts& fonts);
Image makeCredits(const Fonts& fonts);
Image makeTreepart();
Image makeGradient();
// Not in the archive: the program's icon for desktop menus, written as a PNG.
Image makeIcon(const Fonts& fonts);
bool writeIcon(const std::string& path, const Fonts& fonts);
