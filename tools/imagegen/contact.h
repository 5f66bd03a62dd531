// The review sheet: every picture, scaled to fit a cell, captioned with its name and size.
#pragma once

#include <string>
#include <vector>

struct Font;

struct SheetEntry {
    std::string name;
    int width = 0, height = 0;
    std::vector<unsigned char> rgb; // as decoded from the written file
};

bool writeContactSheet(const std::string& path, const std::vector<SheetEntry>& entries, Font* font);
