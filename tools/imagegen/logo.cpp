// sorven_logo.jpg: the title as a logotype, light on black, added over the opening scene.
// "SORVEN" in heavy capitals, sliced across and offset like a cut stencil, over a rule
// that carries an outlined "02"; a cold glow round the name, a warm one round the number.
// Stored the normal way up: the negative t scale of the overlay turns it upright.
#include <cmath>

#include "lettering.h"
#include "pictures.h"
#include "text.h"

Image makeLogo(const Fonts& fonts) {
    const float cx = kDesignWidth * 0.5f, cy = kDesignHeight * 0.5f;
    Image design = makeImage(kDesignWidth, kDesignHeight, {0, 0, 0});

    // The name: fitted to 450 pixels, two thirds of the 683 visible at 2x.
    const std::string name = "SORVEN";
    float size = 150.f, tracking = 22.f;
    float width = textWidth(fonts.sansBold, name, size, tracking);
    size *= 450.f / width;
    tracking *= 450.f / width;
    width = textWidth(fonts.sansBold, name, size, tracking);
    float cap = capHeight(fonts.sansBold, size);
    float nameBase = cy + 0.5f * cap - 38.f;
    float left = cx - 0.5f * width;
    Gray nameMask = makeGray(kDesignWidth, kDesignHeight, 0.f);
    drawText(nameMask, fonts.sansBold, name, size, tracking, left, nameBase);
    // The slice: a thin gap through the letters, the lower part slid to the right.
    float sliceY = nameBase - cap * 0.42f, gap = 5.f, slide = 10.f;
    Gray sliced = makeGray(kDesignWidth, kDesignHeight, 0.f);
    for (int y = 0; y < kDesignHeight; y++) {
        float fy = y + 0.5f;
        float keep = clamp01f(std::fabs(fy - sliceY) - 0.5f * gap + 0.5f);
        for (int x = 0; x < kDesignWidth; x++) {
            float v = fy > sliceY ? sampleGray(nameMask, x + 0.5f - slide, fy, false)
                                  : at(nameMask, x, y);
            at(sliced, x, y) = v * keep;
        }
    }

    // The rule with the number in the middle, aligned to the name's width.
    const std::string number = "02";
    float numSize = size * 0.62f, numTracking = numSize * 0.08f;
    float numWidth = textWidth(fonts.sans, number, numSize, numTracking);
    float numCap = capHeight(fonts.sans, numSize);
    float numBase = nameBase + 28.f + numCap;
    Gray numMask = makeGray(kDesignWidth, kDesignHeight, 0.f);
    drawText(numMask, fonts.sans, number, numSize, numTracking, cx - 0.5f * numWidth + slide,
             numBase, 3.0f);
    Gray rule = makeGray(kDesignWidth, kDesignHeight, 0.f);
    float ruleY = numBase - 0.5f * numCap, ruleHalf = 1.2f;
    float inner = 0.5f * numWidth + 26.f;
    for (int y = 0; y < kDesignHeight; y++) {
        float v = clamp01f(ruleHalf + 0.5f - std::fabs(y + 0.5f - ruleY));
        if (v <= 0.f) continue;
        for (int x = 0; x < kDesignWidth; x++) {
            float fx = x + 0.5f - slide;
            float d = std::fabs(fx - cx);
            // Fades in from the ends of the name, stops short of the number.
            float along = clamp01f(d - inner + 0.5f) * clamp01f(0.5f * width - d + 0.5f);
            float taper = clamp01f((0.5f * width - d) / 120.f);
            at(rule, x, y) = v * along * (0.35f + 0.65f * taper);
        }
    }

    // Glows first, the crisp letters over them.
    addGlow(design, sliced, {0.30f, 0.55f, 1.00f}, 40.f, 0.55f);
    addGlow(design, sliced, {0.45f, 0.70f, 1.00f}, 10.f, 0.45f);
    addGlow(design, numMask, {1.00f, 0.55f, 0.20f}, 18.f, 0.9f);
    addGlow(design, rule, {1.00f, 0.60f, 0.25f}, 6.f, 0.8f);
    addRamp(design, sliced, {1.00f, 1.00f, 1.00f}, {0.72f, 0.84f, 1.00f}, nameBase - cap, nameBase);
    addRamp(design, numMask, {1.00f, 0.93f, 0.80f}, {1.00f, 0.78f, 0.50f}, numBase - numCap,
            numBase);
    addTinted(design, rule, {1.00f, 0.85f, 0.62f});
    return finishOverlay(design);
}
