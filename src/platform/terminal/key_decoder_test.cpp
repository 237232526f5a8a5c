#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

std::vector<int> decode(std::string_view bytes) {
    KeyDecoder decoder;
    std::vector<int> codes;
    decoder.feed(bytes, codes);
    decoder.expire(codes);
    return codes;
}

std::vector<int> ext(int scanCode) { return {0, scanCode}; }

struct SequenceCase {
    const char* bytes;
    std::vector<int> codes;
};

// Every form of every key, from the terminals we know.
const SequenceCase KeySequences[] = {
    // arrows: xterm normal and application mode, modifiers, rxvt shifted and controlled
    {"\x1b[A", ext(ScanUp)},    {"\x1b[B", ext(ScanDown)},  {"\x1b[C", ext(ScanRight)}, {"\x1b[D", ext(ScanLeft)},
    {"\x1bOA", ext(ScanUp)},    {"\x1bOB", ext(ScanDown)},  {"\x1bOC", ext(ScanRight)}, {"\x1bOD", ext(ScanLeft)},
    {"\x1b[1;5A", ext(ScanUp)}, {"\x1b[1;2D", ext(ScanLeft)}, {"\x1bO5C", ext(ScanRight)},
    {"\x1b[a", ext(ScanUp)},    {"\x1bOd", ext(ScanLeft)},
    // Home and End: xterm, VT220 / linux / tmux, rxvt
    {"\x1b[H", ext(ScanHome)},  {"\x1bOH", ext(ScanHome)},  {"\x1b[1~", ext(ScanHome)}, {"\x1b[7~", ext(ScanHome)},
    {"\x1b[F", ext(ScanEnd)},   {"\x1bOF", ext(ScanEnd)},   {"\x1b[4~", ext(ScanEnd)},  {"\x1b[8~", ext(ScanEnd)},
    {"\x1b[1;5H", ext(ScanHome)}, {"\x1b[7^", ext(ScanHome)}, {"\x1b[8$", ext(ScanEnd)},
    // editing keys, with xterm and rxvt modifiers
    {"\x1b[2~", ext(ScanInsert)}, {"\x1b[3~", ext(ScanDelete)}, {"\x1b[5~", ext(ScanPageUp)}, {"\x1b[6~", ext(ScanPageDown)},
    {"\x1b[3;5~", ext(ScanDelete)}, {"\x1b[5^", ext(ScanPageUp)}, {"\x1b[6@", ext(ScanPageDown)},
    // F1-F4: xterm SS3, xterm with modifiers, VT220 / rxvt, linux console
    {"\x1bOP", ext(59)}, {"\x1bOQ", ext(60)}, {"\x1bOR", ext(61)}, {"\x1bOS", ext(62)},
    {"\x1b[1;2P", ext(59)}, {"\x1bO5S", ext(62)},
    {"\x1b[11~", ext(59)}, {"\x1b[12~", ext(60)}, {"\x1b[13~", ext(61)}, {"\x1b[14~", ext(62)},
    {"\x1b[[A", ext(59)}, {"\x1b[[B", ext(60)}, {"\x1b[[C", ext(61)}, {"\x1b[[D", ext(62)}, {"\x1b[[E", ext(63)},
    // F5-F10
    {"\x1b[15~", ext(63)}, {"\x1b[17~", ext(64)}, {"\x1b[18~", ext(65)}, {"\x1b[19~", ext(66)},
    {"\x1b[20~", ext(67)}, {"\x1b[21~", ext(68)}, {"\x1b[21;2~", ext(68)},
    // keypad in application mode
    {"\x1bOM", {13}}, {"\x1bOp", {'0'}}, {"\x1bOy", {'9'}}, {"\x1bOk", {'+'}},
};

TEST(KeyDecoder, EveryKnownSequenceGivesItsKey) {
    for (const SequenceCase& c : KeySequences) EXPECT_EQ(decode(c.bytes), c.codes) << testing::PrintToString(std::string(c.bytes));
}

TEST(KeyDecoder, EverySequenceSurvivesBeingSplitAtAnyByte) {
    for (const SequenceCase& c : KeySequences) {
        std::string bytes = std::string(c.bytes) + "x";
        for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
            KeyDecoder decoder;
            std::vector<int> codes;
            decoder.feed(std::string_view(bytes).substr(0, cut), codes);
            EXPECT_TRUE(decoder.inSequence() || cut == bytes.size() - 1);
            decoder.feed(std::string_view(bytes).substr(cut), codes);
            std::vector<int> expected = c.codes;
            expected.push_back('x');
            EXPECT_EQ(codes, expected) << testing::PrintToString(bytes) << " cut at " << cut;
        }
    }
}

TEST(KeyDecoder, OrdinaryAndControlBytes) {
    const SequenceCase cases[] = {
        {"aZ~ ", {'a', 'Z', '~', ' '}},
        {"\x7f", {8}},       // DEL is Backspace
        {"\x08", {8}},
        {"\r", {13}},
        {"\n", {13}},
        {"\t", {9}},
        {"\x03", {3}},
    };
    for (const SequenceCase& c : cases) EXPECT_EQ(decode(c.bytes), c.codes) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(decode(std::string_view("\0q", 2)), std::vector<int>{'q'});  // a 0 would announce an extended key
}

TEST(KeyDecoder, LoneEscapeWaitsThenBecomesEscape) {
    KeyDecoder decoder;
    std::vector<int> codes;
    decoder.feed("\x1b", codes);
    EXPECT_TRUE(codes.empty());
    EXPECT_TRUE(decoder.inSequence());
    decoder.expire(codes);
    EXPECT_EQ(codes, std::vector<int>{27});
    EXPECT_FALSE(decoder.inSequence());
    decoder.expire(codes);  // nothing more to expire
    EXPECT_EQ(codes, std::vector<int>{27});
}

TEST(KeyDecoder, EscapeAmongOtherBytes) {
    const SequenceCase cases[] = {
        {"\x1b\x1b", {27, 27}},                     // two presses
        {"\x1b\x1b[A", {27, 0, ScanUp}},            // Escape, then Up
        {"\x1bx", {'x'}},                           // Alt + x: the x
        {"\x1b\x7f", {8}},                          // Alt + Backspace
        {"\x1b[", {}},                              // cut short when the wait ended
        {"\x1bO", {}},
        {"\x1b[1;5", {}},
        {"\x1b[?1;2cq", {'q'}},                     // unknown sequences are read to their end
        {"\x1b[99~q", {'q'}},
        {"\x1b[Zq", {'q'}},
        {"\x1bOXq", {'q'}},
        {"\x1b[[Zq", {'q'}},
        {"\x1b[1111111111111111111111111~q", {'q'}},  // too long to be a key
        {"\x1b[123456789012~a", {'a'}},                // a number beyond int, within the length limit
        {"\x1b[1\rq", {13, 'q'}},                    // a control byte breaks the sequence and counts
        {"\x1b[1\x1b[B", {0, ScanDown}},
    };
    for (const SequenceCase& c : cases) EXPECT_EQ(decode(c.bytes), c.codes) << testing::PrintToString(std::string(c.bytes));
}

TEST(KeyDecoder, Utf8BecomesCp437WhereItExists) {
    const SequenceCase cases[] = {
        {"\xC3\xA9", {130}},                 // é
        {"\xC3\x87\xC3\xBC", {128, 129}},    // Ç ü
        {"\xE2\x95\x94", {201}},             // ╔
        {"\xC2\xA0", {255}},                 // no-break space
        {"\xE2\x82\xAC!", {'!'}},            // € has no PC code
        {"\xF0\x9F\x98\x80!", {'!'}},        // neither has an emoji
        {"\xE2\x99\xAA!", {'!'}},            // ♪ is the picture of 13, not Enter
        {"\xC3!", {'!'}},                    // a broken character is dropped
        {"\xA9!", {'!'}},                    // a lone continuation byte
        {"\xC1\x81!", {'!'}},                // an overlong 'A'
        {"\xE0\x81\x81!", {'!'}},
        {"\xFF!", {'!'}},
        {"\xC3\x1b[A", {0, ScanUp}},
    };
    for (const SequenceCase& c : cases) EXPECT_EQ(decode(c.bytes), c.codes) << testing::PrintToString(std::string(c.bytes));
}

TEST(KeyDecoder, Utf8SplitAcrossReadsWaitsWithoutExpiring) {
    KeyDecoder decoder;
    std::vector<int> codes;
    decoder.feed("\xE2\x95", codes);
    EXPECT_FALSE(decoder.inSequence());  // no escape wait for a character
    decoder.expire(codes);
    decoder.feed("\x94", codes);
    EXPECT_EQ(codes, std::vector<int>{201});
}

}  // namespace
}  // namespace platform
