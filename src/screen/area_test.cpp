/*
 * Checks the drawing, saving and key helpers by running them on a headless console and reading the
 * cells back. Most tests start from a patterned screen, so a stray write shows up as a cell that
 * no longer matches the pattern. Where the whole screen matters, a test takes a byte snapshot
 * first and compares with it after the call. The console is state shared by all the tests, so each
 * one puts it into a known state before it draws or queues keys.
 */
#include "screen/area.h"

#include "screen/screen_testing.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace screen;
using namespace screen::testing;
using platform::headless::screenBytes;

namespace {

// Rows and columns here follow from the box (10, 10, 70, 16): the sides run over rows 11 to 15 and
// the interior is 59 columns wide, 11 to 69. The loop over all 80 x 25 cells then shows that
// nothing outside the box and its shadow changed.
TEST(DrawFrame, DrawsTheBoxAndDarkensOnlyTheShadowCells) {
    startOnPatternedScreen();
    auto before = screenBytes();
    drawFrame(10, 10, 70, 16);

    EXPECT_EQ(charAt(10, 10), 218);
    EXPECT_EQ(charAt(70, 10), 191);
    EXPECT_EQ(charAt(10, 16), 192);
    EXPECT_EQ(charAt(70, 16), 217);
    for (int x = 11; x <= 69; ++x) {
        EXPECT_EQ(charAt(x, 10), 196);
        EXPECT_EQ(charAt(x, 16), 196);
    }
    for (int y = 11; y <= 15; ++y) {
        EXPECT_EQ(charAt(10, y), 179);
        EXPECT_EQ(charAt(70, y), 179);
        EXPECT_EQ(textAt(11, y, 59), std::string(59, ' '));
    }
    for (int y = 10; y <= 16; ++y) EXPECT_TRUE(runHasAttribute(10, y, 61, AttrFrame)) << y;

    // Columns 71 and 72 of rows 11 to 17, and row 17 from column 12: the top row casts none.
    std::set<std::pair<int, int>> shadow;
    // The set absorbs the cells both loops add, (71, 17) and (72, 17), so the overlap at the lower
    // right corner needs no special case.
    for (int y = 11; y <= 17; ++y) shadow.insert({71, y}), shadow.insert({72, y});
    for (int x = 12; x <= 72; ++x) shadow.insert({x, 17});
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 80; ++x) {
            bool inBox = x >= 10 && x <= 70 && y >= 10 && y <= 16;
            if (inBox) continue;
            std::size_t at = static_cast<std::size_t>((y * 80 + x) * 2);
            // A shadow changes only the attribute, so even a darkened cell must still hold its old
            // character.
            EXPECT_EQ(charAt(x, y), before[at]) << x << "," << y;
            uint8_t expected = shadow.count({x, y}) != 0 ? AttrShadow : before[at + 1];
            EXPECT_EQ(attrAt(x, y), expected) << x << "," << y;
        }
    }
    // Drawing leaves the box's attribute current. drawDialogFrame depends on this, since
    // drawSeparator takes its colour from the current attribute.
    EXPECT_EQ(platform::currentAttribute(), AttrFrame);
}

// The box is 51 columns wide, 15 to 65. Its shadow starts one row below the top and two columns in
// from the left, so (66, 11) and (17, 15) are dark while (66, 10) and (16, 15) are not. Those two
// negative checks work only as long as the pattern itself does not put AttrShadow in these cells.
TEST(DrawFrame, MessageBoxColoursUseTheSameShape) {
    for (auto [draw, attribute] : {std::pair{&drawErrorBox, AttrErrorBox}, std::pair{&drawNoticeBox, AttrNoticeBox}}) {
        startOnPatternedScreen();
        draw(15, 10, 65, 14);
        EXPECT_EQ(charAt(15, 10), 218);
        EXPECT_EQ(charAt(65, 14), 217);
        EXPECT_EQ(charAt(40, 12), ' ');
        for (int y = 10; y <= 14; ++y) EXPECT_TRUE(runHasAttribute(15, y, 51, attribute)) << y;
        EXPECT_EQ(attrAt(66, 11), AttrShadow);
        EXPECT_EQ(attrAt(67, 15), AttrShadow);
        EXPECT_EQ(attrAt(17, 15), AttrShadow);
        EXPECT_NE(attrAt(16, 15), AttrShadow);
        EXPECT_NE(attrAt(66, 10), AttrShadow);
        EXPECT_EQ(platform::currentAttribute(), attribute);
    }
}

// The separators sit two rows inside the box: 2 + 2 = 4 and 23 - 2 = 21. With two header lines a
// third one appears at 2 + 2 + 3 = 7.
TEST(DrawDialogFrame, SeparatorsJoinTheSidesInTheCurrentAttribute) {
    startOnPatternedScreen();
    drawDialogFrame(23, 2, 55, 23, 0);
    for (int y : {4, 21}) {
        EXPECT_EQ(charAt(23, y), 195) << y;
        EXPECT_EQ(charAt(55, y), 180) << y;
        EXPECT_EQ(textAt(24, y, 31), std::string(31, '\xc4')) << y;
        EXPECT_TRUE(runHasAttribute(23, y, 33, AttrFrame));
    }
    EXPECT_EQ(charAt(23, 5), 179);  // no header separator with 0 header lines

    drawDialogFrame(23, 2, 55, 23, 2);
    EXPECT_EQ(charAt(23, 7), 195);

    // A colour that no frame uses proves that drawSeparator follows the current attribute rather
    // than a fixed one.
    platform::setAttribute(0x4e);
    drawSeparator(0, 0, 5);
    EXPECT_EQ(textAt(0, 0, 6), "\xc3\xc4\xc4\xc4\xc4\xb4");
    EXPECT_TRUE(runHasAttribute(0, 0, 6, 0x4e));
}

// The saved rectangle is the box (10, 10, 70, 16) plus its shadow, two columns to the right and
// one row below: 63 x 8 cells of two bytes each. Saving only the box would leave the shadow behind
// after the restore.
TEST(SaveArea, RestoringWhatWasSavedPutsBackEveryByte) {
    startOnPatternedScreen();
    auto before = screenBytes();
    SaveArea area = saveArea(10, 10, 72, 17);
    EXPECT_EQ(area.cells.size(), 63u * 8u * 2u);
    drawFrame(10, 10, 70, 16);
    // Without this the final comparison would also pass if drawFrame had drawn nothing.
    ASSERT_NE(screenBytes(), before);
    restoreArea(10, 10, 72, 17, area, 1);
    EXPECT_EQ(screenBytes(), before);
    EXPECT_TRUE(area.empty());
}

// Source rows 3 to 6 and target rows 4 to 7 overlap, so the expected bytes come from the snapshot,
// one row up, and not from the screen, where rows 4 to 6 have been overwritten.
TEST(SaveArea, RestoresOntoARectangleElsewhere) {
    startOnPatternedScreen();
    auto before = screenBytes();
    SaveArea band = saveArea(5, 3, 20, 6);
    restoreArea(5, 4, 20, 7, band, 0);
    for (int y = 4; y <= 7; ++y) {
        for (int x = 5; x <= 20; ++x) {
            std::size_t from = static_cast<std::size_t>(((y - 1) * 80 + x) * 2);
            EXPECT_EQ(charAt(x, y), before[from]);
            EXPECT_EQ(attrAt(x, y), before[from + 1]);
        }
    }
    EXPECT_FALSE(band.empty());  // kept without release
}

TEST(SaveArea, FullScreenIsTheFourThousandByteImage) {
    startOnPatternedScreen();
    SaveArea whole = saveArea(0, 0, 79, 24);
    ASSERT_EQ(whole.cells.size(), 4000u);
    EXPECT_EQ(whole.cells, screenBytes());

    // The bytes are cut to 8 bits and differ from what was saved, so the restore has to write the
    // buffer's present contents to pass.
    for (std::size_t i = 0; i < whole.cells.size(); ++i) whole.cells[i] = static_cast<uint8_t>(i * 13);
    // The copy must be made before the restore, which empties the buffer because release is set.
    auto image = whole.cells;
    restoreArea(0, 0, 79, 24, whole, 1);
    EXPECT_EQ(screenBytes(), image);
}

// Columns 80 to 85 and rows 25 to 30 do not exist, yet the buffer keeps room for them. Each row
// therefore stays 16 cells long, and the visible part, columns 70 to 79 of rows 20 to 24, goes
// back to the right place.
TEST(SaveArea, RectanglePartlyOffTheScreenIsClipped) {
    startOnPatternedScreen();
    auto before = screenBytes();
    SaveArea area = saveArea(70, 20, 85, 30);
    EXPECT_EQ(area.cells.size(), 16u * 11u * 2u);  // full size, off-screen cells unused
    drawFrame(60, 18, 79, 24);                        // its shadow falls off the screen
    restoreArea(70, 20, 85, 30, area, 1);
    for (int y = 20; y <= 24; ++y) {
        for (int x = 70; x <= 79; ++x) {
            std::size_t at = static_cast<std::size_t>((y * 80 + x) * 2);
            EXPECT_EQ(charAt(x, y), before[at]);
            EXPECT_EQ(attrAt(x, y), before[at + 1]);
        }
    }
}

// The saved row has 10 cells and the target 11, so the sizes differ, 20 bytes against 22, and
// nothing is written. The buffer is released all the same, which is why the second call, with the
// right size, has nothing to write either.
TEST(SaveArea, ARectangleOfAnotherSizeOrAnEmptyAreaWritesNothing) {
    startOnPatternedScreen();
    SaveArea area = saveArea(0, 0, 9, 0);
    platform::clearScreen();
    auto cleared = screenBytes();
    restoreArea(0, 0, 10, 0, area, 1);
    EXPECT_EQ(screenBytes(), cleared);
    restoreArea(0, 0, 9, 0, area, 1);  // released above: nothing left to write
    EXPECT_EQ(screenBytes(), cleared);
}

// A text of 52 starts at column 40 - 26 = 14 and ends at 65, which leaves 13 blanks in columns 66
// to 78. The empty text that follows must wipe the longer one, and column 79 is compared only
// after both calls.
TEST(ShowHelpLine, CentresTheTextAndNeverWritesTheLastCell) {
    startOnPatternedScreen();
    uint8_t lastCharacter = charAt(79, 24), lastAttribute = attrAt(79, 24);
    const std::string text(52, 'x');
    showHelpLine(text.c_str());
    EXPECT_EQ(textAt(0, 24, 14), std::string(14, ' '));
    EXPECT_EQ(textAt(14, 24, 52), text);
    EXPECT_EQ(textAt(66, 24, 13), std::string(13, ' '));
    EXPECT_TRUE(runHasAttribute(0, 24, 79, AttrHelpLine));
    EXPECT_EQ(platform::currentAttribute(), AttrHelpLine);

    showHelpLine("");
    EXPECT_EQ(textAt(0, 24, 79), std::string(79, ' '));
    EXPECT_TRUE(runHasAttribute(0, 24, 79, AttrHelpLine));
    EXPECT_EQ(charAt(79, 24), lastCharacter);
    EXPECT_EQ(attrAt(79, 24), lastAttribute);
}

// The two rules part only when the span holds an even number of columns. For 0 to 79 and length 10
// the wide rule gives 80 / 2 - 5 = 35 and the narrow one 79 / 2 - 5 = 34. A text longer than its
// span can start left of it, as the last case shows with -1.
TEST(Centring, BothRulesTruncate) {
    struct Case {
        int16_t x1, x2, length, wide, narrow;
    };
    const Case cases[] = {
        {15, 65, 42, 19, 19},
        {15, 65, 30, 25, 25},
        {10, 70, 14, 33, 33},
        {31, 49, 10, 35, 35},
        {10, 70, 51, 15, 15},
        {0, 79, 10, 35, 34},  // on an even width the narrow rule is one column left
        {24, 55, 7, 37, 36},
        {0, 0, 3, -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(centreColumn(c.x1, c.x2, c.length), c.wide) << c.x1 << " " << c.x2 << " " << c.length;
        EXPECT_EQ(centreColumnNarrow(c.x1, c.x2, c.length), c.narrow) << c.x1 << " " << c.x2 << " " << c.length;
    }
    EXPECT_EQ(textLength("Maximum Health"), 14);
    EXPECT_EQ(textLength(""), 0);
}

// Columns 77 to 79 take "abc"; the rest would land in columns 80 to 82 and must not turn up at the
// start of row 6.
TEST(WriteAt, CutsTextAtTheRightEdgeInsteadOfWrapping) {
    startOnPatternedScreen();
    uint8_t below = charAt(0, 6);
    writeAt(77, 5, "abcdef", 0x1e);
    EXPECT_EQ(textAt(77, 5, 3), "abc");
    EXPECT_TRUE(runHasAttribute(77, 5, 3, 0x1e));
    EXPECT_EQ(charAt(0, 6), below);
    EXPECT_EQ(platform::currentAttribute(), 0x1e);
}

TEST(PollKey, GivesCharacterCodesAndScanCodesInOneSpace) {
    platform::headless::start();
    platform::headless::pushKeys({'a', 'H', 13});
    platform::headless::pushExtended(platform::headless::Up);
    platform::headless::pushKeys({0xe1});
    EXPECT_EQ(pollKey(), 'a');
    EXPECT_EQ(pollKey(), KeyUp);  // capital H reads like the Up key
    EXPECT_EQ(pollKey(), KeyEnter);
    EXPECT_EQ(pollKey(), KeyUp);  // both halves of the extended key in one read
    // One key left shows that the extended key's leading 0 and its scan code were both taken by a
    // single call; otherwise the next poll would return a leftover half.
    EXPECT_EQ(platform::headless::pendingKeys(), 1u);
    // 0xe1 does not fit in a signed byte and comes back as -31, so the expected value needs the
    // same cast.
    EXPECT_EQ(pollKey(), static_cast<int8_t>(0xe1));  // signed 8-bit, as the loops compare it
}

}  // namespace
