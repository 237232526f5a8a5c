/*
 * Runs ChoiceList on a headless console with its input queued in advance. A queued step is a
 * function that runs while the list is waiting for keys, at its place among them, so it sees the
 * screen as the keys before it left it. Every queue has to end in Enter or Escape, since
 * ChoiceList returns on nothing else. The remaining tests check how overlong entries are cut and
 * where the scroll bar puts its thumb.
 */
#include "screen/area.h"
#include "screen/dialogs.h"
#include "screen/screen_testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace screen;
using namespace screen::testing;
namespace headless = platform::headless;

namespace {

// Ext sets these apart from plain character codes in the same list of ints, so a case can queue
// the Up key and a capital H as different input.
const int Up = Ext + headless::Up, Down = Ext + headless::Down, Home = Ext + headless::Home,
          End = Ext + headless::End;

// Builds a table of numbered entries in the shape ChoiceList takes. The object must outlive the
// call, as data() points into its vector.
struct Entries {
    explicit Entries(int count) : table(static_cast<std::size_t>(count)) {
        for (int i = 0; i < count; ++i) std::snprintf(table[static_cast<std::size_t>(i)].text, EntrySize, "Entry %02d", i);
    }
    struct Entry {
        char text[EntrySize] = {};
    };
    // Stepping this pointer from entry to entry works because Entry holds nothing but its text, so
    // the vector's elements lie EntrySize bytes apart. At least one entry is needed, as table[0]
    // is read.
    const char (*data() const)[EntrySize] { return &table[0].text; }
    int16_t count() const { return static_cast<int16_t>(table.size()); }
    std::vector<Entry> table;
};

std::vector<int> repeat(int key, int times) { return std::vector<int>(static_cast<std::size_t>(times), key); }

// What the list in (23, 2, 55, 23) shows: the first entry's number and the highlighted row.
// Fails the test when the rows do not hold consecutive entries or when not exactly one is lit.
struct Shown {
    // -1 means not seen yet; shownList relies on it to notice a second highlighted row.
    int top = -1;
    int cursor = -1;
};

// Reads the position back from the screen alone, so the tests need no access to the list's own
// state. It fits only a 30-entry list in that box, where the entries fill rows 5 to 20 and the
// text starts in column 26.
Shown shownList() {
    Shown shown;
    for (int r = 0; r < 16; ++r) {
        const int y = 5 + r;
        std::string text = textAt(26, y, 8);
        int number = -1;
        EXPECT_EQ(std::sscanf(text.c_str(), "Entry %d", &number), 1) << "row " << r << ": " << text;
        if (r == 0) shown.top = number;
        // Each row must hold the number after the one above it, so a scroll that redraws only some
        // rows is caught.
        EXPECT_EQ(number, shown.top + r) << "row " << r;
        if (attrAt(26, y) == AttrSelected) {
            EXPECT_EQ(shown.cursor, -1) << "a second highlight on row " << r;
            shown.cursor = r;
        } else {
            EXPECT_TRUE(runHasAttribute(26, y, 8, AttrText)) << "row " << r;
        }
        // Columns 34 to 53 are the blanks drawListLine puts after the text, in AttrText even on
        // the highlighted row. Columns 24 and 25, checked below, are never part of a line and keep
        // the frame's colour.
        EXPECT_EQ(textAt(34, y, 20), std::string(20, ' ')) << "row " << r;
        EXPECT_TRUE(runHasAttribute(34, y, 20, AttrText)) << "row " << r;
        EXPECT_EQ(textAt(24, y, 2), "  ") << "row " << r;
        EXPECT_TRUE(runHasAttribute(24, y, 2, AttrFrame)) << "row " << r;
    }
    // The scroll bar in column 54: its thumb follows the highlighted entry.
    const int selection = shown.top + shown.cursor;
    EXPECT_EQ(charAt(54, 5), 30);
    EXPECT_EQ(charAt(54, 20), 31);
    for (int i = 0; i < 14; ++i) {
        // The same sum as in drawScrollBar, for 14 cells and 30 entries: entry 0 gives -1 / 30,
        // which truncates to cell 0, and entry 29 gives 405 / 30, which is cell 13.
        EXPECT_EQ(charAt(54, 6 + i), i == (14 * selection - 1) / 30 ? 219 : 176) << "thumb cell " << i;
        EXPECT_EQ(attrAt(54, 6 + i), AttrGauge);
    }
    return shown;
}

// The box (24, 7, 56, 17) has its title in row 8, separators in rows 9 and 15, and the five
// entries in rows 10 to 14 between them. The step is queued ahead of the keys and so sees the list
// before any movement.
TEST(ChoiceList, OpeningLayoutOfAShortList) {
    startOnPatternedScreen();
    Entries entries(5);
    auto before = headless::screenBytes();
    headless::pushStep([] {
        EXPECT_EQ(textAt(35, 8, 11), "Difficulty ");  // centreColumn(24, 56, 10) = 35
        EXPECT_TRUE(runHasAttribute(35, 8, 10, AttrFrame));
        EXPECT_EQ(charAt(24, 9), 195);
        EXPECT_EQ(charAt(56, 15), 180);
        for (int r = 0; r < 5; ++r) {
            EXPECT_EQ(textAt(25, 10 + r, 10), "  Entry 0" + std::to_string(r)) << r;
            EXPECT_EQ(attrAt(27, 10 + r), r == 0 ? AttrSelected : AttrText) << r;
            EXPECT_TRUE(runHasAttribute(35, 10 + r, 20, AttrText)) << r;  // blanked through x2 - 2
            EXPECT_EQ(attrAt(55, 10 + r), AttrGauge);
        }
        EXPECT_EQ(attrAt(34, 10), AttrSelected);
        EXPECT_EQ(attrAt(35, 10), AttrText);  // only the text shows the highlight
        EXPECT_EQ(textAt(55, 10, 1), "\x1e");
        EXPECT_EQ(textAt(55, 11, 1), "\xdb");  // (3 * 0 - 1) / 5 truncates to cell 0
        EXPECT_EQ(textAt(55, 12, 2), "\xb0\xb3");
        EXPECT_EQ(textAt(55, 14, 1), "\x1f");
        EXPECT_EQ(textAt(25, 16, 30), "Esc Exits \x18\x19 Move  \x11\xc4\xd9 Selects");
        EXPECT_TRUE(runHasAttribute(25, 16, 30, AttrFrame));
        // The shadow's top row and its far corner; both lie outside the box, so the comparison
        // after the call also proves that the shadow was removed.
        EXPECT_EQ(attrAt(57, 8), AttrShadow);
        EXPECT_EQ(attrAt(58, 18), AttrShadow);
    });
    // Four Downs reach the last entry and the fifth must do nothing, hence the result 4.
    pushKeyList(repeat(Down, 5) + std::vector<int>{13});
    EXPECT_EQ(ChoiceList(24, 7, 56, 17, "Difficulty", entries.data(), entries.count()), 4);
    EXPECT_EQ(headless::screenBytes(), before);
}

// With 30 entries in 16 rows, top can go no further than 14. The highlight moves freely as far as
// row 8; beyond that the list scrolls beneath it until its end shows, and only then does the
// highlight move on. So 22 Downs make 8 moves and 14 scrolls, giving top 14 and cursor 8, and the
// 23rd moves the highlight to row 9.
TEST(ChoiceList, MovesAndScrollsUnderAFixedHighlight) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        int top, cursor;
    };
    // Capital letters move the list because pollKey returns characters and scan codes in one
    // range: 'H' is 72 like Up, 'P' 80 like Down, 'G' 71 like Home and 'O' 79 like End. Lower-case
    // letters match none of them.
    const Case cases[] = {
        {"opening", {}, 0, 0},
        {"Up on the first entry", {Up}, 0, 0},
        {"down to the middle row", repeat(Down, 8), 0, 8},
        {"the ninth Down scrolls", repeat(Down, 9), 1, 8},
        {"scrolls until the last entry shows", repeat(Down, 22), 14, 8},
        {"then the highlight moves on", repeat(Down, 23), 14, 9},
        {"to the last entry", repeat(Down, 29), 14, 15},
        {"Down on the last entry", repeat(Down, 35), 14, 15},
        {"End", {End}, 14, 15},
        {"Home after End", {End, Home}, 0, 0},
        {"up from the end to the middle row", std::vector<int>{End} + repeat(Up, 7), 14, 8},
        {"then Up scrolls", std::vector<int>{End} + repeat(Up, 8), 13, 8},
        {"back to the first entry", std::vector<int>{End} + repeat(Up, 29), 0, 0},
        {"Up in a scrolled list scrolls at once", repeat(Down, 12) + repeat(Up, 1), 3, 8},
        {"until the first entry shows", repeat(Down, 12) + repeat(Up, 4), 0, 8},
        {"then the highlight moves up", repeat(Down, 12) + repeat(Up, 9), 0, 3},
        {"capital P is Down", repeat('P', 9), 1, 8},
        {"capital H is Up", repeat('P', 9) + std::vector<int>{'H'}, 0, 8},
        {"capital O and G are End and Home", {'O', 'G', 'P'}, 0, 1},
        {"capital O is End", {'O'}, 14, 15},
        {"other keys do nothing", {'p', 'h', ' ', Ext + headless::Left, Ext + headless::PageDown}, 0, 0},
    };
    Entries entries(30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOnPatternedScreen();
        auto before = headless::screenBytes();
        pushKeyList(c.keys);
        // Queued after the case's keys and before Enter, so it looks at the final position while
        // the box is still on screen. It captures by reference, which holds because it runs inside
        // the ChoiceList call below.
        headless::pushStep([&] {
            Shown shown = shownList();
            EXPECT_EQ(shown.top, c.top);
            EXPECT_EQ(shown.cursor, c.cursor);
        });
        headless::pushKeys({13});
        EXPECT_EQ(ChoiceList(23, 2, 55, 23, "Choose User Map", entries.data(), entries.count()), c.top + c.cursor);
        EXPECT_EQ(headless::screenBytes(), before);
        EXPECT_EQ(headless::pendingKeys(), 0u);
    }
}

// Tried at the first entry, in a scrolled list and at the end, because -1 must not depend on the
// position; at the first entry it also has to differ from the index 0.
TEST(ChoiceList, EscapeReturnsMinusOneFromAnyPosition) {
    Entries entries(30);
    for (const auto& keys : {std::vector<int>{}, repeat(Down, 12), std::vector<int>{End}}) {
        startOnPatternedScreen();
        auto before = headless::screenBytes();
        pushKeyList(keys + std::vector<int>{27});
        EXPECT_EQ(ChoiceList(23, 2, 55, 23, "Choose User Map", entries.data(), entries.count()), -1);
        EXPECT_EQ(headless::screenBytes(), before);
    }
}

// For one entry the thumb is (3 * 0 - 1) / 1 = -1, which matches no cell. The movement keys have
// nowhere to go, so Enter still returns 0.
TEST(ChoiceList, OneEntryShowsNoThumb) {
    startOnPatternedScreen();
    Entries entries(1);
    headless::pushStep([] {
        EXPECT_EQ(textAt(55, 10, 1), "\x1e");
        for (int y = 11; y <= 13; ++y) EXPECT_EQ(charAt(55, y), 176) << y;
        EXPECT_EQ(textAt(55, 14, 1), "\x1f");
        EXPECT_EQ(attrAt(27, 10), AttrSelected);
    });
    pushKeyList({Down, Up, End, 13});
    EXPECT_EQ(ChoiceList(24, 7, 56, 17, "One", entries.data(), entries.count()), 0);
}

TEST(DrawListLine, ReadsAnEntryNoFurtherThanItsTwentyBytes) {
    startOnPatternedScreen();
    char unterminated[2][EntrySize];
    // Fills both entries without a terminator. Reading past the first one would run into more of
    // the same letter and show as a longer text, whereas 19 letters and then a blank in column 46
    // are expected.
    std::memset(unterminated, 'x', sizeof unterminated);
    headless::pushStep([] {
        EXPECT_EQ(textAt(27, 11, 19), std::string(19, 'x'));
        EXPECT_EQ(charAt(46, 11), ' ');
    });
    headless::pushKeys({27});
    ChoiceList(24, 8, 56, 17, "t", unterminated, 2);
}

TEST(DrawScrollBar, ThumbRunsFromTheFirstToTheLastCell) {
    struct Case {
        int16_t cells, total, position;
        int thumb;
    };
    // The last entry gives (3 * 4 - 1) / 5 = 2, the bottom cell, in a list of five, but (3 * 1 -
    // 1) / 2 = 1 in a list of two, where the thumb stops one cell short. The 256-entry case gives
    // 3569 / 256, cut to 13.
    const Case cases[] = {{3, 5, 0, 0}, {3, 5, 4, 2}, {14, 256, 255, 13}, {14, 30, 29, 13}, {3, 2, 1, 1}, {3, 1, 0, -1}};
    for (const auto& c : cases) {
        startOnPatternedScreen();
        drawScrollBar(40, 3, c.cells, c.total, c.position);
        EXPECT_EQ(charAt(40, 3), 30);
        EXPECT_EQ(charAt(40, 4 + c.cells), 31);
        for (int i = 0; i < c.cells; ++i) {
            EXPECT_EQ(charAt(40, 4 + i), i == c.thumb ? 219 : 176) << c.total << "/" << c.position << " cell " << i;
        }
        EXPECT_TRUE(runHasAttribute(40, 3, 1, AttrGauge));
    }
}

}  // namespace
