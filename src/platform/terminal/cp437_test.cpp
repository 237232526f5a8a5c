/*
 * Chosen glyphs are compared with literal values, while the round trip compares the two directions
 * only with each other. Characters that must be refused and the bare UTF-8 encoding are checked on
 * their own.
 */
#include "platform/terminal/cp437.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Cp437, GlyphsOfChosenCodes) {
    struct Case {
        uint8_t code;
        char32_t glyph;
        const char* utf8;
    };
    const Case cases[] = {
        {0, U' ', " "},           {16, U'\u25BA', "\xE2\x96\xBA"}, {17, U'\u25C4', "\xE2\x97\x84"},
        {24, U'\u2191', "\xE2\x86\x91"}, {25, U'\u2193', "\xE2\x86\x93"}, {30, U'\u25B2', "\xE2\x96\xB2"},
        {31, U'\u25BC', "\xE2\x96\xBC"}, {65, U'A', "A"},      {127, U'\u2302', "\xE2\x8C\x82"},
        {130, U'\u00E9', "\xC3\xA9"},  {176, U'\u2591', "\xE2\x96\x91"}, {196, U'\u2500', "\xE2\x94\x80"},
        {201, U'\u2554', "\xE2\x95\x94"}, {219, U'\u2588', "\xE2\x96\x88"}, {255, U'\u00A0', "\xC2\xA0"},
    };
    for (const Case& c : cases) {
        // The cast makes a failure print the code as a number; a uint8_t would print as a
        // character.
        EXPECT_EQ(cp437ToUnicode(c.code), c.glyph) << int(c.code);
        EXPECT_EQ(cp437Utf8(c.code), c.utf8) << int(c.code);
    }
}

TEST(Cp437, EveryTypeableCharacterComesBackAsItsCode) {
    for (int code = 0x20; code < 256; ++code) {
        // The house, U+2302, is not typeable, so 0x7F would come back as -1.
        if (code == 0x7F) continue;
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<uint8_t>(code))), code) << code;
    }
}

TEST(Cp437, PicturesAndForeignCharactersAreNotTypeable) {
    EXPECT_EQ(unicodeToCp437(U'\u266A'), -1);  // the picture of 13 must not act as Enter
    EXPECT_EQ(unicodeToCp437(U'\u2302'), -1);
    EXPECT_EQ(unicodeToCp437(U'\u20AC'), -1);  // euro sign
    EXPECT_EQ(unicodeToCp437(U'\u4E2D'), -1);
    EXPECT_EQ(unicodeToCp437(U'\n'), -1);
}

TEST(Cp437, Utf8OfEveryLength) {
    std::string out;
    appendUtf8(out, U'a');
    appendUtf8(out, U'\u00E9');
    appendUtf8(out, U'\u2554');
    // Above U+FFFF a character takes four bytes, so the four characters give 1 + 2 + 3 + 4 = 10
    // bytes.
    appendUtf8(out, U'\U0001F600');
    EXPECT_EQ(out, "a\xC3\xA9\xE2\x95\x94\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace platform
