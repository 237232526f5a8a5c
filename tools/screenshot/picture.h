#pragma once

#include "psf_font.h"

#include <cstdint>
#include <string>
#include <vector>

// A text screen of 80 x 25 cells drawn as the VGA draws it: 8 x 16 glyphs in the sixteen VGA
// colours, with attribute bit 7 a bright background (blinking is off).

namespace screenshot {

inline constexpr int Columns = 80;
inline constexpr int Rows = 25;
inline constexpr int ScreenBytes = Columns * Rows * 2;  // character, then attribute, row by row
inline constexpr int PictureWidth = Columns * GlyphWidth;
inline constexpr int PictureHeight = Rows * GlyphHeight;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // three bytes a pixel, row by row
    bool operator==(const Picture&) const = default;
};

// The picture of `cells` (ScreenBytes bytes in the console layout; the characters in the PC
// character set). A character the font has no glyph for is drawn as "?".
Picture drawScreen(const std::string& cells, const Font& font);

}  // namespace screenshot
