// sorven_credits.jpg: the credits in the logo's style, light on black: the production's
// name, the roles that made it and the engine it runs on. No names of people.
#include <cmath>

#include "lettering.h"
#include "pictures.h"
#include "text.h"

namespace {

// A short horizontal hairline centred on cx.
void hairline(Gray& g, float cx, float y, float halfLength) {
    for (int yy = int(y) - 2; yy <= int(y) + 2; yy++) {
        float v = clamp01f(1.2f - std::fabs(yy + 0.5f - y));
        for (int x = 0; x < g.w; x++) {
            float d = std::fabs(x + 0.5f - cx);
            float fade = clamp01f((halfLength - d) / 60.f);
            at(g, x, yy) = std::fmax(at(g, x, yy), v * fade);
        }
    }
}

} // namespace

Image makeCredits(const Fonts& fonts) {
    const float cx = kDesignWidth * 0.5f, cy = kDesignHeight * 0.5f;
    Image design = makeImage(kDesignWidth, kDesignHeight, {0, 0, 0});
    Gray title = makeGray(kDesignWidth, kDesignHeight, 0.f);
    Gray roles = makeGray(kDesignWidth, kDesignHeight, 0.f);
    Gray quiet = makeGray(kDesignWidth, kDesignHeight, 0.f);

    // Sizes and gaps of the block; it is about 240 pixels tall, centred in the 384 that
    // stay visible at 2x.
    const float titleSize = 45.f, roleSize = 29.f, roleTracking = 4.f, engineSize = 26.f;
    const float ruleGap = 26.f, lineGap = 22.f;
    float titleCap = capHeight(fonts.sansBold, titleSize);
    float roleCap = capHeight(fonts.sans, roleSize);
    float engineCap = capHeight(fonts.sans, engineSize);
    float height = titleCap + ruleGap + lineGap + roleCap + (roleCap + lineGap) + ruleGap +
                   lineGap + engineCap;
    float y = cy - 0.5f * height + titleCap;
    drawTextCentred(title, fonts.sansBold, "SORVEN 02", titleSize, 12.f, cx, y);
    y += ruleGap;
    hairline(quiet, cx, y, 165.f);

    // The roles in two columns, centred on the gap between them, a dot in the gap.
    const char* roleText[4] = {"code", "music", "graphics", "models"};
    y += lineGap + roleCap;
    for (int row = 0; row < 2; row++) {
        const char* left = roleText[row * 2];
        drawText(roles, fonts.sans, left, roleSize, roleTracking,
                 cx - 22.f - textWidth(fonts.sans, left, roleSize, roleTracking), y);
        drawText(roles, fonts.sans, roleText[row * 2 + 1], roleSize, roleTracking, cx + 22.f, y);
        drawTextCentred(quiet, fonts.sans, "\xc2\xb7", roleSize, 0.f, cx, y - 0.15f * roleCap);
        if (row == 0) y += roleCap + lineGap;
    }
    y += ruleGap;
    hairline(quiet, cx, y, 165.f);

    // The engine.
    y += lineGap + engineCap;
    float w1 = textWidth(fonts.sans, "engine", engineSize, 4.f);
    float w2 = textWidth(fonts.sansBold, "BRIX", engineSize, 7.f);
    float x0 = cx - 0.5f * (w1 + 20.f + w2);
    drawText(roles, fonts.sans, "engine", engineSize, 4.f, x0, y);
    drawText(title, fonts.sansBold, "BRIX", engineSize, 7.f, x0 + w1 + 20.f, y);

    addGlow(design, title, {0.30f, 0.55f, 1.00f}, 28.f, 0.5f);
    addGlow(design, title, {0.45f, 0.70f, 1.00f}, 7.f, 0.4f);
    addGlow(design, roles, {1.00f, 0.55f, 0.20f}, 14.f, 0.45f);
    addGlow(design, quiet, {1.00f, 0.60f, 0.25f}, 5.f, 0.6f);
    addTinted(design, title, {1.00f, 1.00f, 1.00f});
    addTinted(design, roles, {1.00f, 0.88f, 0.70f});
    addTinted(design, quiet, {0.85f, 0.70f, 0.50f});
    return finishOverlay(design);
}
