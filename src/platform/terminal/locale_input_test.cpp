/*
 * Tries a single-byte set, a multibyte set and the UTF-8 pass-through, the first right through to
 * key codes.
 */
#include "platform/terminal/locale_input.h"

#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(LocaleInput, TypedCharactersInTheLocaleSetBecomeTheirPcCodes) {
    LocaleInput input;
    input.use("ISO-8859-1");
    std::string utf8;
    input.convert("caf\xE9\x1b[A", utf8);
    std::vector<int> codes;
    KeyDecoder decoder;
    decoder.feed(utf8, codes);
    EXPECT_EQ(codes, (std::vector<int>{'c', 'a', 'f', 0x82, 0, 72}));  // é, then the Up arrow
}

TEST(LocaleInput, ACharacterSplitAcrossReadsWaitsAndAStrangeByteIsDropped) {
    LocaleInput input;
    input.use("EUC-JP");
    std::string utf8;
    input.convert("a\xA4", utf8);
    EXPECT_EQ(utf8, "a");
    // 0xA2 completes the 0xA4 held from the first call. The literal is split because "\xA2b" would
    // read b as another hex digit.
    input.convert("\xA2" "b\xFF" "c", utf8);
    EXPECT_EQ(utf8, "a\xE3\x81\x82" "bc");  // あ
}

TEST(LocaleInput, Utf8PassesAsItIs) {
    LocaleInput input;
    input.use("UTF-8");
    std::string utf8;
    // 0xFF is not valid UTF-8 but stays, as no converter runs.
    input.convert("\xC3\xA9\xFF", utf8);
    EXPECT_EQ(utf8, "\xC3\xA9\xFF");
}

}  // namespace
}  // namespace platform
