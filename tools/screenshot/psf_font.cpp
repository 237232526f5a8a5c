/*
 * Reads a console font into glyph bitmaps and a map from characters to glyph numbers. loadPsfFont
 * gathers the unpacked bytes, parsePsfFont picks the version by its magic number, and the parser
 * for that version checks the header, copies the glyphs and walks the Unicode table behind them.
 * That table has one list per glyph in glyph order, as 16-bit units in version 1 and as UTF-8 in
 * version 2. The first fault ends the parse with a reason in error and may leave the font partly
 * filled.
 */
#include "psf_font.h"

#include <zlib.h>

namespace screenshot {
namespace {

constexpr uint8_t Psf1Magic[2] = {0x36, 0x04};
constexpr uint8_t Psf1Has512 = 0x01, Psf1HasTable = 0x02;
constexpr uint16_t Psf1Separator = 0xFFFF, Psf1SequenceStart = 0xFFFE;

constexpr uint8_t Psf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint32_t Psf2HasTable = 0x01;
// Neither byte can occur in UTF-8, so both can stand as marks between the characters.
constexpr uint8_t Psf2Separator = 0xFF, Psf2SequenceStart = 0xFE;

uint8_t byteAt(const std::string& bytes, std::size_t offset) { return static_cast<uint8_t>(bytes[offset]); }

// Little-endian, with no bounds check: the caller ensures that four bytes are there. The top byte
// is widened to unsigned first, since shifting an int of 0x80 or more by 24 would reach the sign
// bit.
uint32_t u32At(const std::string& bytes, std::size_t offset) {
    return byteAt(bytes, offset) | byteAt(bytes, offset + 1) << 8 | byteAt(bytes, offset + 2) << 16 |
           static_cast<uint32_t>(byteAt(bytes, offset + 3)) << 24;
}

bool readGlyphs(const std::string& bytes, std::size_t offset, std::size_t count, Font& font, std::string& error) {
    // Checked before the resize and the copy; 256 glyphs need 4096 bytes from offset on. Both
    // callers bound count beforehand, which keeps the product small.
    if (bytes.size() < offset + count * GlyphHeight) {
        error = "the font ends inside its glyphs";
        return false;
    }
    font.glyphs.resize(count);
    for (std::size_t g = 0; g < count; ++g) {
        for (int row = 0; row < GlyphHeight; ++row) font.glyphs[g][row] = byteAt(bytes, offset + g * GlyphHeight + row);
    }
    return true;
}

// The first character listed for a glyph wins; combining sequences are skipped.
void addCharacter(Font& font, char32_t character, std::size_t glyph) {
    // emplace leaves an existing entry alone, so when two glyphs list the same character, the
    // lower glyph number stays.
    font.glyphOf.emplace(character, static_cast<int>(glyph));
}

// Reads bytes 2 and 3 at once, relying on parsePsfFont to have checked for four bytes.
bool parsePsf1(const std::string& bytes, Font& font, std::string& error) {
    const uint8_t mode = byteAt(bytes, 2);
    if (byteAt(bytes, 3) != GlyphHeight) {
        error = "the glyphs are not 8 x 16";
        return false;
    }
    if ((mode & Psf1HasTable) == 0) {
        error = "the font has no Unicode table";
        return false;
    }
    const std::size_t count = (mode & Psf1Has512) != 0 ? 512 : 256;
    if (!readGlyphs(bytes, 4, count, font, error)) return false;
    // The table follows the glyphs directly: at 4100 for 256 glyphs, at 8196 for 512.
    std::size_t offset = 4 + count * GlyphHeight;
    for (std::size_t glyph = 0; glyph < count; ++glyph) {
        // Starts anew for each glyph. Once a sequence begins, the rest of that glyph's list
        // belongs to sequences, so the flag holds until the separator.
        bool inSequence = false;
        for (;;) {
            // Even a glyph without characters needs its separator, so running out of bytes here
            // means a cut-off table.
            if (offset + 2 > bytes.size()) {
                error = "the font ends inside its Unicode table";
                return false;
            }
            const uint16_t value = static_cast<uint16_t>(byteAt(bytes, offset) | byteAt(bytes, offset + 1) << 8);
            offset += 2;
            if (value == Psf1Separator) break;
            if (value == Psf1SequenceStart) inSequence = true;
            else if (!inSequence) addCharacter(font, value, glyph);
        }
    }
    return true;
}

// One UTF-8 character at `offset`, moved past it; false when the bytes are no UTF-8.
bool decodeUtf8(const std::string& bytes, std::size_t& offset, char32_t& character) {
    const uint8_t lead = byteAt(bytes, offset);
    // The high bits of the lead byte give the length: 0xE2 starts three bytes. Continuation bytes
    // and values from 0xF8 up give 0 and are refused.
    int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || offset + length > bytes.size()) return false;
    // Keeps the payload bits of the lead byte. For E2 98 BA the mask is 0x0F, leaving 2; the loop
    // then adds six bits at a time, giving 0x98 and 0x263A.
    character = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const uint8_t next = byteAt(bytes, offset + i);
        if ((next & 0xC0) != 0x80) return false;
        character = character << 6 | (next & 0x3F);
    }
    offset += length;
    return true;
}

bool parsePsf2(const std::string& bytes, Font& font, std::string& error) {
    constexpr std::size_t HeaderSize = 32;
    // Must come before the header fields are read, the last of which ends at byte 32.
    if (bytes.size() < HeaderSize) {
        error = "the font ends inside its header";
        return false;
    }
    const uint32_t headerSize = u32At(bytes, 8), flags = u32At(bytes, 12), count = u32At(bytes, 16),
                   glyphSize = u32At(bytes, 20), height = u32At(bytes, 24), width = u32At(bytes, 28);
    if (width != GlyphWidth || height != GlyphHeight || glyphSize != GlyphHeight) {
        error = "the glyphs are not 8 x 16";
        return false;
    }
    if ((flags & Psf2HasTable) == 0) {
        error = "the font has no Unicode table";
        return false;
    }
    // The header may be longer than 32 bytes, and the glyphs start where it says. Limiting count
    // by the file size keeps an absurd number from reaching the multiplication in readGlyphs.
    if (headerSize < HeaderSize || headerSize > bytes.size() || count > bytes.size() / GlyphHeight) {
        error = "the font's header does not fit the file";
        return false;
    }
    if (!readGlyphs(bytes, headerSize, count, font, error)) return false;
    std::size_t offset = headerSize + static_cast<std::size_t>(count) * GlyphHeight;
    for (std::size_t glyph = 0; glyph < count; ++glyph) {
        bool inSequence = false;
        for (;;) {
            if (offset >= bytes.size()) {
                error = "the font ends inside its Unicode table";
                return false;
            }
            const uint8_t next = byteAt(bytes, offset);
            // The marks are tested before decoding, because decodeUtf8 would refuse them as
            // invalid lead bytes.
            if (next == Psf2Separator || next == Psf2SequenceStart) {
                ++offset;
                if (next == Psf2Separator) break;
                inSequence = true;
                continue;
            }
            char32_t character;
            // Characters inside a sequence are decoded too, since that is what moves offset past
            // them.
            if (!decodeUtf8(bytes, offset, character)) {
                error = "the font's Unicode table is not UTF-8";
                return false;
            }
            if (!inSequence) addCharacter(font, character, glyph);
        }
    }
    return true;
}

}  // namespace

bool parsePsfFont(const std::string& bytes, Font& font, std::string& error) {
    // Empties the font first, so that no glyph or mapping of an earlier one remains after a
    // failure.
    font = Font{};
    if (bytes.size() >= 4 && byteAt(bytes, 0) == Psf1Magic[0] && byteAt(bytes, 1) == Psf1Magic[1]) {
        return parsePsf1(bytes, font, error);
    }
    if (bytes.size() >= 4 && bytes.compare(0, 4, reinterpret_cast<const char*>(Psf2Magic), 4) == 0) {
        return parsePsf2(bytes, font, error);
    }
    error = "not a PSF font";
    return false;
}

bool loadPsfFont(const std::filesystem::path& path, Font& font, std::string& error) {
    // gzread passes a file that is not compressed through as it is.
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path.string();
        return false;
    }
    std::string bytes;
    char buffer[16384];
    // gzread gives 0 at the end and a negative number on an error; both end the loop, so count is
    // kept to tell them apart afterwards.
    int count;
    while ((count = gzread(file, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(count));
    const bool failed = count < 0;
    gzclose(file);
    if (failed) {
        error = "cannot read " + path.string();
        return false;
    }
    if (!parsePsfFont(bytes, font, error)) {
        error = path.string() + ": " + error;
        return false;
    }
    return true;
}

}  // namespace screenshot
