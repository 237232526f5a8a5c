/*
 * Checks the console through the headless backend by writing text or cells and reading the screen
 * state back. Tests begin with headless::start(), which they take to give a blank screen, the
 * cursor at the top left and attribute 0x07, so that none depends on what another left.
 */
#include "platform/terminal/console.h"

#include "platform/terminal/headless.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using headless::rowText;

// A blank row gives "": find_last_not_of returns npos, and npos + 1 is 0.
std::string row(int y) {
    std::string text = rowText(y);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(StreamOutput, LineFeedsCarriageReturnsAndBackspace) {
    headless::start();
    setAttribute(0x1E);
    // S overwrites the s and leaves column 2; the first \b goes back to column 1, the second stays
    // there, and X replaces S.
    streamWrite("first\nsecond\rS\b\bX");
    EXPECT_EQ(row(0), "first");
    EXPECT_EQ(row(1), "Xecond");
    EXPECT_EQ(cursorColumn(), 2);
    EXPECT_EQ(cursorRow(), 2);
    EXPECT_EQ(cellAttribute(0, 1), 0x1E);
    streamWrite("\b\b\b");  // stops at the left edge
    EXPECT_EQ(cursorColumn(), 1);
}

TEST(StreamOutput, WrapsAtTheLastColumnAndScrollsAtTheLastRow) {
    headless::start();
    streamWrite(std::string(80, 'a').c_str());
    EXPECT_EQ(cursorColumn(), 1);
    EXPECT_EQ(cursorRow(), 2);
    streamWrite("b");
    EXPECT_EQ(row(1), "b");

    headless::start();
    // 24 line feeds bring the cursor to row 25 and the last one scrolls once, so number n ends in
    // zero-based row n - 1.
    for (int line = 0; line < 25; ++line) streamWrite((std::to_string(line) + "\n").c_str());
    EXPECT_EQ(row(0), "1");  // line 0 scrolled out
    EXPECT_EQ(row(23), "24");
    EXPECT_EQ(row(24), "");
    EXPECT_EQ(cursorRow(), 25);
    setAttribute(0x4F);
    streamWrite(std::string(81, 'z').c_str());  // the full last row scrolls too
    EXPECT_EQ(row(23), std::string(80, 'z'));
    EXPECT_EQ(row(24), "z");
    EXPECT_EQ(cellAttribute(50, 24), 0x4F);  // the new row is blank in the current colours
}

TEST(ConsoleText, WriteTextWrapsButNeverScrolls) {
    headless::start();
    placeCursor(78, 1);
    writeText("abcd");
    EXPECT_EQ(rowText(0, 77, 79), "abc");
    EXPECT_EQ(rowText(1, 0, 1), "d ");
    placeCursor(79, 25);
    // z has no cell left and is dropped.
    writeText("xyz");
    EXPECT_EQ(rowText(24, 78, 79), "xy");
    EXPECT_EQ(row(0).substr(77), "abc");  // nothing moved up
    EXPECT_EQ(cursorColumn(), 80);
}

TEST(ConsoleCells, RectanglesClipAtTheScreenEdge) {
    headless::start();
    const uint8_t cells[] = {'a', 0x11, 'b', 0x22, 'c', 0x33, 'd', 0x44};
    writeCells(79, 24, 80, 25, cells);  // only the top-left of the four is on the screen
    EXPECT_EQ(cellCharacter(79, 24), 'a');
    EXPECT_EQ(cellAttribute(79, 24), 0x11);
    uint8_t back[8] = {};
    readCells(78, 23, 79, 24, back);
    const uint8_t expected[] = {' ', 0x07, ' ', 0x07, ' ', 0x07, 'a', 0x11};
    EXPECT_EQ(std::vector<uint8_t>(back, back + 8), std::vector<uint8_t>(expected, expected + 8));
}

TEST(HeadlessKeys, RawBytesAreDecodedLikeTheTerminalsKeys) {
    headless::start();
    // Arrow up gives the pair 0 and 72, the two UTF-8 bytes of é give one code, 130, DEL becomes
    // backspace 8, and the final ESC, with nothing after it, gives 27.
    headless::pushBytes("\x1b[A\xC3\xA9\x7f\r\x1b");
    std::vector<int> codes;
    while (headless::pendingKeys() > 0) codes.push_back(readKey());
    EXPECT_EQ(codes, (std::vector<int>{0, 72, 130, 8, 13, 27}));
}

}  // namespace
}  // namespace platform
