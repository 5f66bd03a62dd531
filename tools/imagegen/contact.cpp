#include "contact.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "canvas.h"
#include "text.h"

bool writeContactSheet(const std::string& path, const std::vector<SheetEntry>& entries,
                       Font* font) {
    const int cell = 400, pad = 16, caption = 28, columns = 3;
    const int rows = int(entries.size() + columns - 1) / columns;
    const int w = columns * (cell + pad) + pad, h = rows * (cell + caption + pad) + pad;
    Image sheet = makeImage(w, h, {0.16f, 0.16f, 0.17f});
    Gray text = makeGray(w, h, 0.f);
    for (size_t i = 0; i < entries.size(); i++) {
        const SheetEntry& e = entries[i];
        int cx = pad + int(i % columns) * (cell + pad),
            cy = pad + int(i / columns) * (cell + caption + pad);
        Image src = makeImage(e.width, e.height, {0, 0, 0});
        for (size_t k = 0; k < e.rgb.size(); k++)
            src.rgb[k] = e.rgb[k] / 255.f;
        float scale = std::min(float(cell) / e.width, float(cell) / e.height);
        int tw = std::max(1, int(std::lround(e.width * scale)));
        int th = std::max(1, int(std::lround(e.height * scale)));
        Image small = resizeImage(src, tw, th);
        int ox = cx + (cell - tw) / 2, oy = cy + (cell - th) / 2;
        for (int y = 0; y < th; y++)
            for (int x = 0; x < tw; x++)
                setPixel(sheet, ox + x, oy + y, getPixel(small, x, y));
        char label[256];
        snprintf(label, sizeof label, "%s  %dx%d", e.name.c_str(), e.width, e.height);
        drawTextCentred(text, font, label, 15.f, 0.f, cx + cell * 0.5f, cy + cell + 20.f);
    }
    addTinted(sheet, text, {0.9f, 0.9f, 0.9f});
    std::vector<unsigned char> bytes(sheet.rgb.size());
    for (size_t k = 0; k < bytes.size(); k++)
        bytes[k] = (unsigned char)std::lround(clamp01(sheet.rgb[k]) * 255.f);
    return stbi_write_png(path.c_str(), w, h, 3, bytes.data(), w * 3) != 0;
}
