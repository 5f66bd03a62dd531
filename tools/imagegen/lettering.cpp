#include "lettering.h"

void addGlow(Image& dst, const Gray& mask, Rgb colour, float sigma, float strength) {
    Gray blurred = mask;
    blurGray(blurred, sigma, false);
    addTinted(dst, blurred, colour * strength);
}

void addRamp(Image& dst, const Gray& mask, Rgb top, Rgb bottom, float y0, float y1) {
    for (int y = 0; y < mask.h; y++) {
        Rgb c = mix(top, bottom, clamp01f((y + 0.5f - y0) / (y1 - y0)));
        for (int x = 0; x < mask.w; x++) {
            float m = at(mask, x, y);
            if (m <= 0.f) continue;
            setPixel(dst, x, y, getPixel(dst, x, y) + c * m);
        }
    }
}

// The logo and the credits add their light over the opening's head, at up to full
// opacity on the claps, and the glow chain squares what is bright: at full white the
// letters over the lit forehead blow out to white and cannot be read. At this level
// they stay clearly above the head and below that.
const float kOverlayLevel = 0.5f;

Image finishOverlay(const Image& design) {
    Image out = resizeImage(design, kOverlaySize, kOverlaySize);
    const int border = 8;
    for (int y = 0; y < out.h; y++)
        for (int x = 0; x < out.w; x++) {
            Rgb c = getPixel(out, x, y);
            bool edge = x < border || y < border || x >= out.w - border || y >= out.h - border;
            // Faint glow tails below one step would only add JPEG noise: cut them.
            auto cut = [](float v) {
                v = clamp01f(v) * kOverlayLevel;
                return v < 1.5f / 255.f ? 0.f : v;
            };
            setPixel(out, x, y, edge ? Rgb{0, 0, 0} : Rgb{cut(c.r), cut(c.g), cut(c.b)});
        }
    return out;
}
