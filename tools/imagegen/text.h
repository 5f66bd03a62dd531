// Antialiased text from TrueType fonts through FreeType, drawn as coverage masks.
#pragma once

#include <string>

#include "canvas.h"

struct Font;

// Null (with a message on stderr) if the font file cannot be opened.
Font* openFont(const std::string& path);
void closeFont(Font* font);

// Horizontal extent of a line at `size` pixels per em, with `tracking` extra pixels
// after every glyph but the last.
float textWidth(Font* font, const std::string& text, float size, float tracking);
// Height of the capital H above the baseline, for centring capitals optically.
float capHeight(Font* font, float size);

// Adds the line's coverage to `mask` (combined by maximum) with its pen starting at x and
// its baseline at y. With stroke > 0 only an outline of that width is drawn.
void drawText(Gray& mask, Font* font, const std::string& text, float size, float tracking, float x,
              float y, float stroke = 0.f);
// Same, with the line centred on cx.
void drawTextCentred(Gray& mask, Font* font, const std::string& text, float size, float tracking,
                     float cx, float y, float stroke = 0.f);
