/*
 * Types into the text field through the headless console and checks the result, the caller's
 * buffer and the screen; the last test covers textToNumber. Most checks go through edit, which
 * does a whole run from a fresh screen to the closing key and compares the screen before and
 * after. Tests that look at the open box queue steps between the keys instead. In both cases the
 * script must be complete before TextField is called, because the call returns only on Enter or
 * Escape.
 */
#include "screen/area.h"
#include "screen/dialogs.h"
#include "screen/screen_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace screen;
using namespace screen::testing;
namespace headless = platform::headless;

namespace {

const char* const Status = "Escape to Abort  Enter to End";

// Runs the field in the box (10, 9, 70, 15) with the keys, then returns the result and the buffer.
struct Outcome {
    int16_t result;
    std::string text;
};

// keys must end in Enter or Escape, and initial must fit in 80 characters.
Outcome edit(const char* initial, int16_t width, const char* allowed, const std::vector<int>& keys) {
    startOnPatternedScreen();
    auto before = headless::screenBytes();
    char buffer[81];
    // The filler makes a lost terminator visible: the text read back would run on into '@'
    // characters.
    std::memset(buffer, '@', sizeof buffer);
    std::strcpy(buffer, initial);
    pushKeyList(keys);
    // A braced list is evaluated from left to right, so TextField has finished before buffer is
    // copied into text.
    Outcome outcome{TextField(10, 9, 70, 15, "Title", buffer, width, allowed, Status), buffer};
    // The whole screen is compared, row 24 included, as this dialog shows no help line.
    EXPECT_EQ(headless::screenBytes(), before);
    EXPECT_EQ(headless::pendingKeys(), 0u);
    return outcome;
}

// The cast keeps characters from 0x80 up positive where char is signed: "\x84" becomes key 132 and
// not a negative number.
std::vector<int> typed(const std::string& text) {
    std::vector<int> keys;
    for (char c : text) keys.push_back(static_cast<uint8_t>(c));
    return keys;
}

// Lists instead of plain numbers, so that they join with typed() through operator+.
const std::vector<int> Enter{13}, Backspace{8};

// Pins the places for a box from (10, 9) to (70, 15). A field of 51 cells centred between 10 and
// 70 runs from column 15 to 65, on the third row below the top edge.
TEST(TextField, OpeningLayoutOfTheWideField) {
    startOnPatternedScreen();
    char text[51] = "ATZ";
    headless::pushStep([] {
        EXPECT_EQ(textAt(32, 10, 17), "Modem Init String");  // centreColumn(10, 70, 17)
        EXPECT_TRUE(runHasAttribute(32, 10, 17, AttrFrame));
        EXPECT_EQ(charAt(10, 11), 195);
        EXPECT_EQ(charAt(70, 13), 180);
        // Three letters, the cursor block (0xdb is 219) and 47 blanks make up the 51 cells.
        EXPECT_EQ(textAt(15, 12, 51), "ATZ\xdb" + std::string(47, ' '));
        EXPECT_TRUE(runHasAttribute(15, 12, 51, AttrGauge));
        // The cells on both sides of the field keep the frame's attribute, which fixes its width
        // at exactly 51.
        EXPECT_EQ(attrAt(14, 12), AttrFrame);
        EXPECT_EQ(attrAt(66, 12), AttrFrame);
        EXPECT_EQ(textAt(26, 14, 29), "Escape to Abort  Enter to End");
        EXPECT_TRUE(runHasAttribute(26, 14, 29, AttrFrame));
        EXPECT_EQ(attrAt(71, 10), AttrShadow);
        // The far corner of the shadow, two columns right of the box and one row below: the edge
        // of the area that TextField saves.
        EXPECT_EQ(attrAt(72, 16), AttrShadow);
    });
    headless::pushKeys({27});
    EXPECT_EQ(TextField(10, 9, 70, 15, "Modem Init String", text, 51, TextChars, Status), 1);
}

// Each row types its keys and then Enter, and names the text that must come back. In the row that
// starts with "ABCDEF" in width 5, two Backspaces leave four characters, still the limit, so "1"
// is refused; a third leaves "ABC", and "2" then fits.
TEST(TextField, AcceptedAndRefusedCharacters) {
    struct Case {
        const char* name;
        const char* allowed;
        int16_t width;
        const char* initial;
        std::vector<int> keys;
        const char* result;
    };
    const int left = Ext + headless::Left, home = Ext + headless::Home, end = Ext + headless::End,
              del = Ext + headless::Delete, up = Ext + headless::Up;
    const Case cases[] = {
        {"one digit fits in width 2", DigitChars, 2, "", typed("12"), "1"},
        {"after Backspace another fits", DigitChars, 2, "", typed("1") + Backspace + typed("2"), "2"},
        {"digits only", DigitChars, 3, "", typed("a1 -2"), "12"},
        {"hex takes both cases", HexChars, 5, "", typed("1a2F"), "1a2F"},
        {"hex refuses g and space", HexChars, 5, "", typed("g 1G"), "1"},
        {"four hex digits fill width 5", HexChars, 5, "", typed("1a2F3"), "1a2F"},
        {"no double quote or tilde", TextChars, 21, "", typed("\"a~b"), "ab"},
        {"signs and spaces up to 20", TextChars, 21, "", typed("a_+()!@ #$%^&*-=\\/|?<"), "a_+()!@ #$%^&*-=\\/|?"},
        {"no control or PC characters", TextChars, 21, "", typed("\x01\x84\xe1x\t"), "x"},
        {"Backspace on empty does nothing", TextChars, 11, "", Backspace + typed("a"), "a"},
        {"Backspace removes the last", TextChars, 11, "", typed("ab") + Backspace, "a"},
        {"Backspace into the initial text", TextChars, 11, "Duke", Backspace + Backspace + typed("x"), "Dux"},
        // The scan codes of Left (75, K) and Up (72, H) must not be typed.
        {"extended keys do nothing", TextChars, 11, "ab", {left, home, end, del, up}, "ab"},
        {"a long initial text stays whole", HexChars, 5, "ABCDEF", typed("1"), "ABCDEF"},
        {"and takes keys once short enough", HexChars, 5, "ABCDEF",
         Backspace + Backspace + typed("1") + Backspace + typed("2"), "ABC2"},
        {"Enter unchanged writes the same text", TextChars, 21, "Player", {}, "Player"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Enter is added here, so the rows list only the keys under test.
        Outcome outcome = edit(c.initial, c.width, c.allowed, c.keys + Enter);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.text, c.result);
    }
}

// 93 is the 95 printable ASCII characters less the double quote and the tilde.
TEST(TextField, EverySetCharacterIsTaken) {
    EXPECT_EQ(std::strlen(TextChars), 93u);
    EXPECT_EQ(std::strchr(TextChars, '"'), nullptr);
    EXPECT_EQ(std::strchr(TextChars, '~'), nullptr);
    EXPECT_STREQ(HexChars, "0123456789ABCDEFabcdef");
    EXPECT_STREQ(DigitChars, "0123456789");
    for (const char* c = TextChars; *c != '\0'; ++c) {
        // Width 2 leaves room for one character, so each one gets a run of its own and a refusal
        // shows as an empty text.
        Outcome outcome = edit("", 2, TextChars, {static_cast<uint8_t>(*c), 13});
        EXPECT_EQ(outcome.text, std::string(1, *c)) << static_cast<int>(static_cast<uint8_t>(*c));
    }
}

// The edits before Escape change the working copy only, so neither the Backspace nor "xyz" may
// reach the buffer.
TEST(TextField, EscapeLeavesTheCallersTextAsItWas) {
    Outcome outcome = edit("COM2", 11, TextChars, Backspace + typed("xyz") + std::vector<int>{27});
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.text, "COM2");
}

TEST(TextField, TheCallersBufferChangesOnlyOnEnter) {
    startOnPatternedScreen();
    char text[11] = "Duke";
    pushKeyList(typed("ab"));
    // Runs while the field is open: the screen already shows the typed letters, and the buffer
    // must still hold the old text. A field of 10 cells between 10 and 70 starts at column 35.
    headless::pushStep([&] {
        EXPECT_STREQ(text, "Duke");
        EXPECT_EQ(textAt(35, 12, 7), "Dukeab\xdb");
    });
    pushKeyList(Backspace);
    headless::pushStep([&] {
        // The cursor moves back a cell and the old cursor cell is blank.
        EXPECT_EQ(textAt(35, 12, 7), "Dukea\xdb ");
        EXPECT_TRUE(runHasAttribute(35, 12, 10, AttrGauge));
    });
    pushKeyList(Enter);
    EXPECT_EQ(TextField(10, 9, 70, 15, "Player Name", text, 10, TextChars, Status), 0);
    EXPECT_STREQ(text, "Dukea");
}

// Width 100 alone would allow 99 characters, so the size of the working copy is the limit here: of
// the 85 typed, the last six are refused.
TEST(TextField, AFieldWiderThanTheWorkingCopyTakesNoMoreThan79Characters) {
    // No such field fits on the screen; the working copy must still hold.
    startOnPatternedScreen();
    char text[100] = "";
    pushKeyList(typed(std::string(85, 'w')) + Enter);
    EXPECT_EQ(TextField(0, 9, 77, 15, "Title", text, 100, TextChars, Status), 0);
    EXPECT_EQ(std::string(text), std::string(79, 'w'));
    EXPECT_EQ(headless::pendingKeys(), 0u);
}

// A leading zero does not mean octal: "070" is 70. In "+-1" the second sign already ends the
// number, before any digit. The lowest value is written as a difference because 2147483648 does
// not fit in an int32_t.
TEST(TextToNumber, ReadsALeadingDecimalNumber) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {{"7", 7},      {"15", 15},      {"  12", 12},   {"\t+3", 3},     {"-4", -4},
                          {"10x", 10},   {"", 0},         {"x1", 0},      {"-", 0},        {"+-1", 0},
                          {"070", 70},   {"2147483647", 2147483647},      {"99999999999", 2147483647},
                          {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(textToNumber(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
