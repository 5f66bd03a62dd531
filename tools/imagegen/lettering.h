// Shared by the logo and the credits, which the show adds over the picture through the
// overlay pass: the quad is stretched to 4:3 (whenever it is turned at all, which is
// always in practice) and the texture is zoomed between 1x and 2x about its centre. So
// both are designed on a 4:3 canvas with square pixels, kept inside the middle half that
// stays visible at 2x, and then squeezed into the square texture.
#pragma once

#include "canvas.h"

const int kDesignWidth = 1366, kDesignHeight = 1024; // 4:3 over a 1024 x 1024 texture
const int kOverlaySize = 1024;

// dst += colour * strength * blur(mask, sigma)
void addGlow(Image& dst, const Gray& mask, Rgb colour, float sigma, float strength);
// Multiplies the mask by a vertical colour ramp between two rows and adds it to dst.
void addRamp(Image& dst, const Gray& mask, Rgb top, Rgb bottom, float y0, float y1);
// The finished texture: squeezed to the square, clamped, and with a black border so the
// repeat wrap never shows a sliver of lettering at the screen's edge.
Image finishOverlay(const Image& design);
