#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

// A console font in the PSF format of the Linux console (version 1 or 2, gzip-compressed or
// not) with its Unicode table: which glyph draws which character.

namespace screenshot {

inline constexpr int GlyphWidth = 8;
inline constexpr int GlyphHeight = 16;

// One row a byte, the leftmost pixel in the top bit.
using Glyph = std::array<uint8_t, GlyphHeight>;

struct Font {
    std::vector<Glyph> glyphs;
    std::unordered_map<char32_t, int> glyphOf;  // from the Unicode table
};

// Reads the font from the bytes of a PSF file. False, with the reason in `error`, when they are
// not a PSF font of 8 x 16 glyphs with a Unicode table.
bool parsePsfFont(const std::string& bytes, Font& font, std::string& error);

// Reads a font file, decompressing it when it is gzip-compressed.
bool loadPsfFont(const std::filesystem::path& path, Font& font, std::string& error);

}  // namespace screenshot
