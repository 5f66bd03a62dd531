/*
 * Renders lines of UTF-8 text into a greyscale coverage mask through FreeType. Each Font owns its
 * own FreeType library instance and face; openFont creates both and closeFont releases them.
 * layoutLine decodes the text, applies kerning and tracking, and moves a pen along the line.
 * textWidth runs it with an empty visitor to measure, while drawText rasterises each glyph,
 * optionally stroked, at its sub-pixel pen position. Each measuring or drawing call sets the size
 * first, because the face holds only one current size.
 */
#include "text.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

struct Font {
    FT_Library library;
    FT_Face face;
};

// Returns nullptr on either failure after releasing whatever was already created; callers must
// check the result.
Font* openFont(const std::string& path) {
    Font* font = new Font;
    if (FT_Init_FreeType(&font->library)) {
        fprintf(stderr, "imagegen: FreeType did not start\n");
        delete font;
        return nullptr;
    }
    if (FT_New_Face(font->library, path.c_str(), 0, &font->face)) {
        fprintf(stderr, "imagegen: cannot open font %s\n", path.c_str());
        FT_Done_FreeType(font->library);
        delete font;
        return nullptr;
    }
    return font;
}

// Accepts nullptr, so a failed openFont result can be passed straight in.
void closeFont(Font* font) {
    if (!font) return;
    FT_Done_Face(font->face);
    FT_Done_FreeType(font->library);
    delete font;
}

static void setSize(Font* font, float size) {
    // The size is given in 26.6 fixed point at 72 dpi, so one point equals one pixel; a size of
    // 12.5 becomes 800.
    FT_Set_Char_Size(font->face, 0, FT_F26Dot6(std::lround(size * 64.f)), 72, 72);
}

// Unhinted outlines keep the letter shapes true at every size and sub-pixel position.
static const FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// Code points of a UTF-8 string (the credits use a middle dot).
static std::vector<unsigned> decodeUtf8(const std::string& text) {
    std::vector<unsigned> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = (unsigned char)text[i];
        // The lead byte sets the continuation count. The mask 0x3f >> extra keeps its payload
        // bits: for é (0xC3 0xA9), 0xC3 & 0x1f = 3, and (3 << 6) | 0x29 = 0xE9.
        int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
        unsigned cp = extra ? (c & (0x3f >> extra)) : c;
        // A sequence cut short by the end of the string yields a partial code point, and i then
        // jumps past the end. Stray continuation bytes pass through as their raw value.
        for (int k = 1; k <= extra && i + k < text.size(); k++)
            cp = (cp << 6) | ((unsigned char)text[i + k] & 0x3f);
        out.push_back(cp);
        i += 1 + extra;
    }
    return out;
}

// Walks the glyphs of a line, calling visit(glyph index, pen x in pixels).
template <typename Visit>
static float layoutLine(Font* font, const std::string& text, float tracking, Visit visit) {
    std::vector<unsigned> codes = decodeUtf8(text);
    float pen = 0.f;
    FT_UInt previous = 0;
    for (size_t i = 0; i < codes.size(); i++) {
        FT_UInt glyph = FT_Get_Char_Index(font->face, codes[i]);
        // Kerning applies only when both glyph indices are non-zero. The unfitted mode keeps it
        // fractional to suit the unhinted outlines.
        if (previous && glyph && FT_HAS_KERNING(font->face)) {
            FT_Vector k;
            FT_Get_Kerning(font->face, previous, glyph, FT_KERNING_UNFITTED, &k);
            pen += float(k.x) / 64.f;
        }
        // A glyph that fails to load gets no visit, advance or tracking. previous keeps the last
        // good glyph, so kerning pairs across the gap.
        if (FT_Load_Glyph(font->face, glyph, kLoadFlags)) continue;
        visit(glyph, pen);
        pen += float(font->face->glyph->advance.x) / 64.f;
        // Tracking goes only between glyphs, so the returned width has none after the last glyph.
        if (i + 1 < codes.size()) pen += tracking;
        previous = glyph;
    }
    return pen;
}

float textWidth(Font* font, const std::string& text, float size, float tracking) {
    setSize(font, size);
    return layoutLine(font, text, tracking, [](FT_UInt, float) {});
}

float capHeight(Font* font, float size) {
    setSize(font, size);
    FT_UInt glyph = FT_Get_Char_Index(font->face, 'H');
    // Falls back to 0.7 × size if 'H' cannot be loaded. Otherwise it uses the top of the outline's
    // control box, converted from 26.6, as the cap height above the baseline.
    if (FT_Load_Glyph(font->face, glyph, kLoadFlags)) return size * 0.7f;
    FT_BBox box;
    FT_Outline_Get_CBox(&font->face->glyph->outline, &box);
    return float(box.yMax) / 64.f;
}

void drawText(Gray& mask, Font* font, const std::string& text, float size, float tracking, float x,
              float y, float stroke) {
    setSize(font, size);
    FT_Stroker stroker = nullptr;
    if (stroke > 0.f) {
        FT_Stroker_New(font->library, &stroker);
        // The stroker takes a radius, so stroke, a full width in pixels, × 32 gives half of it in
        // 26.6 units.
        FT_Stroker_Set(stroker, FT_Fixed(std::lround(stroke * 32.f)), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
    }
    layoutLine(font, text, tracking, [&](FT_UInt, float pen) {
        FT_Glyph glyph;
        if (FT_Get_Glyph(font->face->glyph, &glyph)) return;
        // The glyph is replaced by the border of its outline, so stroked text draws as rings
        // around the letter edges rather than filled shapes.
        if (stroker) FT_Glyph_Stroke(&glyph, stroker, 1);
        float gx = x + pen;
        // The integer parts place the bitmap, and the fractional remainder is handed to the
        // rasteriser as the origin shift.
        float ix = std::floor(gx), iy = std::floor(y);
        // Sub-pixel placement: FreeType's y axis points up.
        FT_Vector origin = {FT_Pos(std::lround((gx - ix) * 64.f)),
                            FT_Pos(-std::lround((y - iy) * 64.f))};
        // The final 1 frees the outline glyph and replaces it with the bitmap. y is the baseline.
        if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &origin, 1) == 0) {
            FT_BitmapGlyph bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
            const FT_Bitmap& bm = bg->bitmap;
            // bg->top is measured upward from the baseline to the bitmap's top row, so it is
            // subtracted to get the mask row.
            int left = int(ix) + bg->left, top = int(iy) - bg->top;
            for (unsigned r = 0; r < bm.rows; r++) {
                int py = top + int(r);
                if (py < 0 || py >= mask.h) continue;
                for (unsigned c = 0; c < bm.width; c++) {
                    int px = left + int(c);
                    if (px < 0 || px >= mask.w) continue;
                    // pitch is used as the row stride because it can differ from width.
                    float cov = bm.buffer[r * bm.pitch + c] / 255.f;
                    float& d = at(mask, px, py);
                    // Taking the maximum instead of a sum keeps coverage at or below 1 where
                    // glyphs overlap, and drawing the same text twice leaves the mask unchanged.
                    if (cov > d) d = cov;
                }
            }
        }
        // Runs on every path after a successful FT_Get_Glyph, whether or not rendering succeeded.
        FT_Done_Glyph(glyph);
    });
    if (stroker) FT_Stroker_Done(stroker);
}

void drawTextCentred(Gray& mask, Font* font, const std::string& text, float size, float tracking,
                     float cx, float y, float stroke) {
    // Measures with the same size and tracking as the drawing, so the line is centred on cx. The
    // stroke width is not counted.
    float w = textWidth(font, text, size, tracking);
    drawText(mask, font, text, size, tracking, cx - 0.5f * w, y, stroke);
}
