// Console fonts, the VGA picture of a screen and the PNG files korbot-screenshot writes.
#include "picture.h"
#include "png_file.h"
#include "psf_font.h"
#include "support/scratch_directory.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace screenshot {
namespace {

// A font of our own: every row of glyph g is the byte g.
std::string glyphBytes(int count) {
    std::string bytes;
    // Glyph 65 is sixteen bytes of 0x41, so a test can tell from any row which glyph it got.
    for (int g = 0; g < count; ++g) bytes += std::string(GlyphHeight, static_cast<char>(g));
    return bytes;
}

void putU16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void putU32(std::string& out, uint32_t value) {
    // The shift binds tighter than the mask, so each step appends one byte, lowest first.
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(value >> shift & 0xFF);
}

// Glyph 1 draws U+263A and, after a combining sequence that must not count, nothing else;
// glyph 65 draws "A" and U+0391; every other glyph draws nothing.
std::string psf1Font() {
    // Magic number, mode 2 (a Unicode table, 256 glyphs) and height 16. None of the four bytes is
    // zero, so building the string from a literal keeps them all.
    std::string bytes = "\x36\x04\x02\x10";
    bytes += glyphBytes(256);
    for (int g = 0; g < 256; ++g) {
        if (g == 1) {
            putU16(bytes, 0x263A);
            putU16(bytes, 0xFFFE);
            putU16(bytes, 0x0042);
            putU16(bytes, 0x0301);
        }
        if (g == 65) {
            putU16(bytes, 'A');
            putU16(bytes, 0x0391);
        }
        // Written for each glyph, also for the ones with an empty list, because the parser counts
        // glyphs by their separators.
        putU16(bytes, 0xFFFF);
    }
    return bytes;
}

// The parameters let a test spoil the width or drop the table flag while the rest stays valid.
std::string psf2Font(uint32_t width = 8, uint32_t flags = 1) {
    std::string bytes = "\x72\xB5\x4A\x86";
    // In order: version, header size, flags, glyph count, bytes per glyph, height and width, which
    // together with the magic number make 32 bytes.
    for (uint32_t field : {0u, 32u, flags, 256u, 16u, 16u, width}) putU32(bytes, field);
    bytes += glyphBytes(256);
    for (int g = 0; g < 256; ++g) {
        // The literal is split after \xFE because B is a hexadecimal digit and would otherwise be
        // taken into the escape.
        if (g == 1) bytes += "\xE2\x98\xBA\xFE" "B\xCC\x81";  // U+263A, then a sequence
        if (g == 65) bytes += "A\xCE\x91";                       // "A", U+0391
        bytes += '\xFF';
    }
    return bytes;
}

TEST(PsfFont, BothVersionsMapTheirUnicodeTableToGlyphs) {
    for (const std::string& bytes : {psf1Font(), psf2Font()}) {
        Font font;
        std::string error;
        ASSERT_TRUE(parsePsfFont(bytes, font, error)) << error;
        ASSERT_EQ(font.glyphs.size(), 256u);
        EXPECT_EQ(font.glyphs[65][0], 65);
        EXPECT_EQ(font.glyphs[65][15], 65);
        EXPECT_EQ(font.glyphOf.at(U'A'), 65);
        EXPECT_EQ(font.glyphOf.at(U'\u0391'), 65);
        EXPECT_EQ(font.glyphOf.at(U'\u263A'), 1);
        EXPECT_EQ(font.glyphOf.count(U'B'), 0u) << "a combining sequence is no character of its own";
        // U+263A, "A" and U+0391 make three; a further entry would mean that part of the sequence,
        // such as U+0301, had slipped in.
        EXPECT_EQ(font.glyphOf.size(), 3u);
    }
}

TEST(PsfFont, FontsItCannotDrawWithAreRefusedWithTheReason) {
    const std::string psf1 = psf1Font();
    std::string noTable = psf1;
    // Byte 2 is the mode; clearing it removes the table flag and leaves the glyph count at 256.
    noTable[2] = 0;
    std::string tall = psf1;
    tall[3] = 14;
    // The cut lengths choose the failing step. 4 + 100 * 16 leaves 100 of 256 glyphs, and dropping
    // the last byte halves the final separator. In version 2 the table starts at 32 + 256 * 16:
    // one byte more holds just the separator of glyph 0, while three bytes end within the UTF-8 of
    // U+263A.
    const struct {
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"", "not a PSF font"},
        {"BM\x10\x00 not a font", "not a PSF font"},
        {noTable, "no Unicode table"},
        {tall, "not 8 x 16"},
        {psf1.substr(0, 4 + 100 * 16), "ends inside its glyphs"},
        {psf1.substr(0, psf1.size() - 1), "ends inside its Unicode table"},
        {psf2Font(9), "not 8 x 16"},
        {psf2Font(8, 0), "no Unicode table"},
        {psf2Font().substr(0, 20), "ends inside its header"},
        {psf2Font().substr(0, 32 + 256 * 16 + 1), "ends inside its Unicode table"},
        {psf2Font().substr(0, 32 + 256 * 16 + 3), "not UTF-8"},
    };
    for (const auto& c : cases) {
        Font font;
        std::string error;
        EXPECT_FALSE(parsePsfFont(c.bytes, font, error)) << c.reason;
        // Looks for part of the message, so the wording around it may change.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(PsfFont, TheConsoleFontDrawsEveryPcCharacter) {
    Font font;
    std::string error;
    ASSERT_TRUE(loadPsfFont(KORBOT_VGA_FONT, font, error)) << error;
    // Every PC character reaches a glyph of its own through the Unicode table: none falls back
    // to "?" (code 0 and the blank share one).
    const std::string question(GlyphHeight, '\0');
    std::string cells;
    // Attribute 0x0F draws a light glyph on black, which glyphAt depends on. The 256 cells take up
    // rows 0 to 2 and the first 16 columns of row 3.
    for (int code = 0; code < 256; ++code) cells += {static_cast<char>(code), '\x0F'};
    cells.resize(ScreenBytes, '\0');
    const Picture picture = drawScreen(cells, font);
    // Turns a drawn cell into 128 characters, one per pixel, so that two glyphs compare as
    // strings. The red byte suffices, being zero in the black background and not in the
    // foreground.
    auto glyphAt = [&](int code) {
        std::string rows;
        for (int y = 0; y < GlyphHeight; ++y) {
            for (int x = 0; x < GlyphWidth; ++x) {
                // Code 200 lies in column 40 of row 2, so its pixels start at (320, 32).
                const int px = (code % Columns) * GlyphWidth + x, py = (code / Columns) * GlyphHeight + y;
                rows += picture.rgb[static_cast<std::size_t>((py * PictureWidth + px) * 3)] != 0 ? '#' : '.';
            }
        }
        return rows;
    };
    for (int code = 1; code < 256; ++code) {
        // These would fail by design: "?" equals itself, and the two spaces are as blank as the
        // space they are compared with.
        if (code == '?' || code == ' ' || code == 0xFF) continue;  // 0xFF is the no-break space
        EXPECT_NE(glyphAt(code), glyphAt('?')) << "code " << code;
        EXPECT_NE(glyphAt(code), glyphAt(' ')) << "code " << code;
    }
    EXPECT_EQ(glyphAt(0), glyphAt(' '));
}

// The colour of pixel (x, y) as 0xRRGGBB.
uint32_t pixel(const Picture& picture, int x, int y) {
    // Takes the width from the picture, so it also suits one read back from a file; x and y have
    // to lie inside it.
    const uint8_t* p = &picture.rgb[static_cast<std::size_t>((y * picture.width + x) * 3)];
    return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
}

TEST(Picture, GlyphBitsInTheForegroundTheRestInTheBackgroundBit7Bright) {
    Font font;
    std::string error;
    ASSERT_TRUE(parsePsfFont(psf1Font(), font, error)) << error;
    // Code 0 has no glyph in this font and neither has its substitute "?", so untouched cells come
    // out blank, in black.
    std::string cells(ScreenBytes, '\0');
    // Column 0: "A" (rows 0x41: pixels 1 and 7 set) yellow on light blue, attribute 0x9E.
    cells[0] = 'A';
    cells[1] = '\x9E';
    // Column 79 of row 24: U+263A (rows 0x01: pixel 7) black on dark grey, attribute 0x80.
    cells[ScreenBytes - 2] = '\x01';
    cells[ScreenBytes - 1] = '\x80';
    // Column 1: a character the font lacks draws as "?", which this font lacks too: blank.
    cells[2] = 'Z';
    // White on red; as the glyph is blank, just the red background may show.
    cells[3] = '\x4F';
    const Picture picture = drawScreen(cells, font);
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 400);
    EXPECT_EQ(pixel(picture, 1, 0), 0xFFFF55u);
    EXPECT_EQ(pixel(picture, 7, 15), 0xFFFF55u);
    EXPECT_EQ(pixel(picture, 0, 0), 0x5555FFu);
    EXPECT_EQ(pixel(picture, 2, 8), 0x5555FFu);
    // The last pixel of the picture, where bit 0x01 of the glyph is set; (632, 384) below is the
    // first pixel of the same cell.
    EXPECT_EQ(pixel(picture, 639, 399), 0x000000u);
    EXPECT_EQ(pixel(picture, 632, 384), 0x555555u);
    for (int x = 8; x < 16; ++x) EXPECT_EQ(pixel(picture, x, 3), 0xAA0000u) << x;
    // Cells 0 and attribute 0: black everywhere else.
    EXPECT_EQ(pixel(picture, 320, 200), 0x000000u);
}

std::string screenOfEveryColour() {
    std::string cells;
    for (int cell = 0; cell < Columns * Rows; ++cell) {
        cells += static_cast<char>(cell % 256);
        // 7 shares no factor with 256, so the attributes pass through all 256 values in each run
        // of 256 cells, as the characters do. The 2000 cells therefore cover every character and
        // every attribute, though not every pair.
        cells += static_cast<char>(cell * 7 % 256);
    }
    return cells;
}

TEST(Screenshot, ThePngHoldsExactlyThePictureOfTheCells) {
    testing_support::ScratchDirectory scratch;
    scratch.write("SCREEN.BIN", screenOfEveryColour());
    // The quotes keep a program path with spaces in one piece in the shell. The relative file
    // names have to resolve to the scratch directory, where the picture is read back below.
    const std::string command = std::string("'") + KORBOT_SCREENSHOT_PROGRAM + "' SCREEN.BIN screen.png";
    ASSERT_EQ(std::system(command.c_str()), 0);

    Font font;
    std::string error;
    // The same font as the program's default, since the command passes no --font.
    ASSERT_TRUE(loadPsfFont(KORBOT_VGA_FONT, font, error)) << error;
    Picture written;
    ASSERT_TRUE(readPng(scratch.path() / "screen.png", written, error)) << error;
    // The expected picture comes from drawScreen itself, so this checks the path through the files
    // and the program; the colours and glyph bits are checked by the Picture test above.
    EXPECT_TRUE(written == drawScreen(screenOfEveryColour(), font));
}

TEST(Screenshot, WrongInputIsRefusedWithItsStatus) {
    testing_support::ScratchDirectory scratch;
    // One byte short of a screen, the nearest size that must be refused.
    scratch.write("SHORT.BIN", std::string(3999, 'x'));
    scratch.write("SCREEN.BIN", std::string(ScreenBytes, 'x'));
    scratch.write("FONT.PSF", "not a font");
    // Status 2 stands for arguments that do not fit the usage, 1 for a file that cannot be read,
    // used or written, and 0 for an answered standard option.
    const struct {
        const char* arguments;
        int status;
    } cases[] = {
        {"", 2},
        {"SCREEN.BIN", 2},
        {"-x SCREEN.BIN out.png", 2},
        {"SHORT.BIN out.png", 1},
        {"ABSENT.BIN out.png", 1},
        {". out.png", 1},
        {"--font FONT.PSF SCREEN.BIN out.png", 1},
        {"SCREEN.BIN no-such-dir/out.png", 1},
        {"--help", 0},
    };
    for (const auto& c : cases) {
        const std::string command =
            std::string("'") + KORBOT_SCREENSHOT_PROGRAM + "' " + c.arguments + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // system returns a wait status, not the exit code, so it is first checked for a normal
        // exit and then unpacked.
        ASSERT_TRUE(WIFEXITED(status)) << c.arguments;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.arguments;
    }
    // The program writes its picture last, after the cells and the font are accepted, so a refused
    // run leaves no file of that name.
    EXPECT_FALSE(scratch.exists("out.png"));
}

}  // namespace
}  // namespace screenshot
