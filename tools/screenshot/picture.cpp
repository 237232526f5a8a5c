/*
 * Draws a text screen into an RGB buffer. For each cell the character code selects a glyph through
 * the font's Unicode table, the attribute selects two palette colours, and the glyph's bits choose
 * between them pixel by pixel. Cells cover separate 8 x 16 blocks, so their order does not affect
 * the result.
 */
#include "picture.h"

#include "platform/terminal/cp437.h"
#include "platform/terminal/vga_palette.h"

#include <array>

namespace screenshot {
namespace {

const Glyph& glyphFor(uint8_t code, const Font& font) {
    // Static because the function returns a reference, which must stay valid after the call.
    static const Glyph blank{};
    auto found = font.glyphOf.find(platform::cp437ToUnicode(code));
    if (found == font.glyphOf.end()) found = font.glyphOf.find(U'?');
    return found == font.glyphOf.end() ? blank : font.glyphs[static_cast<std::size_t>(found->second)];
}

}  // namespace

Picture drawScreen(const std::string& cells, const Font& font) {
    Picture picture{PictureWidth, PictureHeight, std::vector<uint8_t>(PictureWidth * PictureHeight * 3)};
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            const std::size_t cell = static_cast<std::size_t>(row * Columns + column) * 2;
            // A string shorter than a screen is filled up with spaces in attribute 0x07 instead of
            // being read past its end.
            const uint8_t code = cell < cells.size() ? static_cast<uint8_t>(cells[cell]) : ' ';
            const uint8_t attribute = cell + 1 < cells.size() ? static_cast<uint8_t>(cells[cell + 1]) : 0x07;
            const Glyph& glyph = glyphFor(code, font);
            const platform::Rgb& foreground = platform::VgaPalette[attribute & 0x0F];
            // All four high bits count, so 0x9E gives background 9 and foreground 14.
            const platform::Rgb& background = platform::VgaPalette[attribute >> 4];
            for (int y = 0; y < GlyphHeight; ++y) {
                for (int x = 0; x < GlyphWidth; ++x) {
                    const platform::Rgb& colour = (glyph[y] & (0x80 >> x)) != 0 ? foreground : background;
                    uint8_t* pixel = &picture.rgb[((row * GlyphHeight + y) * PictureWidth + column * GlyphWidth + x) * 3];
                    pixel[0] = colour.red;
                    pixel[1] = colour.green;
                    pixel[2] = colour.blue;
                }
            }
        }
    }
    return picture;
}

}  // namespace screenshot
