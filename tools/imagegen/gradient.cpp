// tolmi_gradient.jpg: the glow's tint. The glow chain multiplies its first blurred level by
// this picture and then squares the result, so the colours here are the square roots of
// the glow colours we want to see. Sampled with s across and t up the screen: the first
// stored row is the bottom of the screen.
#include <cmath>

#include "pictures.h"

static Rgb rootOf(Rgb c) {
    return {std::sqrt(c.r), std::sqrt(c.g), std::sqrt(c.b)};
}

Image makeGradient() {
    const int size = 128;
    // Glow colours after squaring: warm amber and rose low, pale gold in the middle,
    // cool blue and lilac high up.
    const Rgb lowLeft = {1.00f, 0.58f, 0.30f}, lowRight = {1.00f, 0.45f, 0.52f};
    const Rgb highLeft = {0.38f, 0.66f, 1.00f}, highRight = {0.62f, 0.50f, 1.00f};
    const Rgb centre = {1.00f, 0.90f, 0.74f};
    Image im = makeImage(size, size, {0, 0, 0});
    for (int row = 0; row < size; row++) {
        float up = (row + 0.5f) / size; // 0 at the bottom of the screen
        for (int col = 0; col < size; col++) {
            float s = (col + 0.5f) / size;
            float e = smoothstepf(0.f, 1.f, up);
            Rgb low = mix(lowLeft, lowRight, s), high = mix(highLeft, highRight, s);
            Rgb c = mix(low, high, e);
            // A warm, brighter middle band so the picture's centre glows most evenly.
            float dx = (s - 0.5f) * 1.6f, dy = (up - 0.5f) * 2.2f;
            float lift = std::exp(-(dx * dx + dy * dy) * 1.5f);
            c = mix(c, centre, 0.55f * lift);
            setPixel(im, col, row, rootOf(c));
        }
    }
    return im;
}
