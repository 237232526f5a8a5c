/*
 * Drives the slider through the headless console and checks the screen, the returned value and the
 * screen left behind. SliderDialog does not return until a key ends it, so each test queues its
 * whole script first and calls the dialog last. Steps queued between keys run while the box is
 * open and see the effect of the keys before them. startOnPatternedScreen comes before the
 * queueing in each test, since it starts the console.
 */
#include "screen/area.h"
#include "screen/dialogs.h"
#include "screen/screen_testing.h"

#include <gtest/gtest.h>

#include <string>

using namespace screen;
using namespace screen::testing;
namespace headless = platform::headless;

namespace {

// pushKeyList takes Ext off again and sends the rest as an extended key, which keeps Left apart
// from the ordinary character with the same number.
const int Left = Ext + headless::Left, Right = Ext + headless::Right, Home = Ext + headless::Home,
          End = Ext + headless::End;

// The bar cell (0 to 39) that shows the marker on row 13 of the standard box, or -1 for none.
int markerCell() {
    // Stays -1 until a marker turns up, so a second marker fails the check below instead of
    // replacing the first unseen.
    int found = -1;
    for (int i = 0; i < 40; ++i) {
        // The box starts at column 10 and the left arrow stands at 11, so cell 0 is column 12.
        if (charAt(12 + i, 13) == 219) {
            EXPECT_EQ(found, -1) << "two marker cells";
            found = i;
        } else {
            // A cell without the marker must hold the track character, so each call checks the
            // whole bar as well.
            EXPECT_EQ(charAt(12 + i, 13), 176) << i;
        }
    }
    return found;
}

// Pins the places for a box from (10, 10) to (70, 16) with a bar of 40: arrow at 11, track from 12
// to 51, arrow at 52, number from 53. The title of 14 characters is centred between 10 and 70 and
// so starts at 33.
TEST(SliderDialog, OpeningLayoutOfTheStandardBox) {
    startOnPatternedScreen();
    headless::pushStep([] {
        EXPECT_EQ(charAt(10, 10), 218);
        EXPECT_EQ(textAt(33, 11, 14), "Maximum Health");
        EXPECT_TRUE(runHasAttribute(33, 11, 14, AttrText));
        // The cell just before the title keeps the frame's attribute, so the title's own covers no
        // more than its text.
        EXPECT_EQ(attrAt(32, 11), AttrFrame);
        for (int y : {12, 14}) {
            EXPECT_EQ(charAt(10, y), 195) << y;
            EXPECT_EQ(charAt(70, y), 180) << y;
        }
        EXPECT_EQ(charAt(11, 13), 17);
        EXPECT_EQ(charAt(52, 13), 16);
        EXPECT_TRUE(runHasAttribute(11, 13, 42, AttrGauge));
        EXPECT_EQ(markerCell(), 19);
        EXPECT_EQ(textAt(53, 13, 7), " (50)  ");
        EXPECT_TRUE(runHasAttribute(53, 13, 7, AttrFrame));
        EXPECT_EQ(textAt(18, 15, 44), "\x1b\x1a Move Slider  Enter Accepts  Escape Aborts");
        EXPECT_TRUE(runHasAttribute(18, 15, 44, AttrText));
        EXPECT_EQ(textAt(14, 24, 52), "Use the arrow keys, home and end to adjust the value");
        // The shadow shows one column right of x2 = 70 and one row below y2 = 16.
        EXPECT_EQ(attrAt(71, 11), AttrShadow);
        EXPECT_EQ(attrAt(12, 17), AttrShadow);
    });
    headless::pushKeys({13});
    EXPECT_EQ(SliderDialog(10, 10, 70, 16, 40, "Maximum Health", 50, 0, 100, 1), 50);
}

// Expected cells follow (40 * (value - minimum) - 1) / (maximum - minimum), cut toward zero. For
// 2005 in 10 to 4000 that is 79799 / 3990 = 19, and at a minimum of 0 in 0 to 100 it is -1 / 100 =
// 0. For 0 in 10 to 20 it is -401 / 10 = -40, which matches no cell.
TEST(SliderDialog, MarkerCell) {
    struct Case {
        int16_t value, minimum, maximum;
        int marker;
    };
    const Case cases[] = {
        {0, 0, 100, 0},     {50, 0, 100, 19},  {100, 0, 100, 39},  {1, 0, 100, 0},
        {10, 10, 4000, 0},  {4000, 10, 4000, 39}, {2005, 10, 4000, 19},
        {5, 5, 6, -1},      // a range of one: at the minimum no cell shows the marker
        {6, 5, 6, 39},      {-50, -100, 0, 19},  {0, 10, 20, -1},  // below the range: no marker
        {32767, -32768, 32767, 39},  // the product needs 32 bits
    };
    for (const auto& c : cases) {
        startOnPatternedScreen();
        // Capturing c by reference works because the step runs inside the SliderDialog call below,
        // within the same pass of the loop.
        headless::pushStep([&] { EXPECT_EQ(markerCell(), c.marker) << c.value << " in " << c.minimum << ".." << c.maximum; });
        headless::pushKeys({13});
        SliderDialog(10, 10, 70, 16, 40, "t", c.value, c.minimum, c.maximum, 1);
    }
}

// Each script has to end in 13 or 27, the keys that close the dialog. The first rows sit around
// the clamp: 3985 + 15 is exactly 4000, while 3984 + 15 stops at 3999 and needs none.
TEST(SliderDialog, KeysAndClamping) {
    struct Case {
        int16_t initial, minimum, maximum, step;
        std::vector<int> keys;
        int16_t result;
    };
    const Case cases[] = {
        {3990, 10, 4000, 15, {Right, 13}, 4000},  // clamped at the top
        {3985, 10, 4000, 15, {Right, 13}, 4000},  // exactly one step below
        {3984, 10, 4000, 15, {Right, 13}, 3999},
        {20, 10, 4000, 15, {Left, 13}, 10},       // clamped at the bottom
        {17, 0, 300, 5, {Left, 13}, 12},
        {17, 0, 300, 5, {Left, Home, 13}, 0},
        {17, 0, 300, 5, {Left, Home, 27}, 17},    // Escape gives back the initial value
        {17, 0, 300, 5, {End, 13}, 300},
        {0, 0, 300, 5, {Left, 13}, 0},            // no wrap at either end
        {300, 0, 300, 5, {Right, Right, 13}, 300},
        {17, 0, 300, 5, {'K', 13}, 12},           // capitals act as the arrows, Home and End
        {17, 0, 300, 5, {'M', 13}, 22},
        {17, 0, 300, 5, {'O', 'G', 13}, 0},
        {17, 0, 300, 5, {'O', 13}, 300},
        {17, 0, 300, 5, {'k', 'm', 'x', ' ', Ext + headless::Up, Ext + headless::Down, 13}, 17},
        {500, 0, 300, 5, {13}, 500},              // Enter at once keeps even an outside value
        {500, 0, 300, 10, {Left, 13}, 490},       // clamped only toward the end moved to
        {-20, 0, 300, 10, {Right, 13}, -10},
        {32760, 0, 32767, 15, {Right, 13}, 32767},  // the sum would not fit in 16 bits
        {-32760, -32768, 0, 15, {Left, 13}, -32768},
    };
    for (const auto& c : cases) {
        startOnPatternedScreen();
        // Taken after the pattern is drawn and before the dialog opens, so that a cell not put
        // back shows as a difference.
        auto before = bytesAboveHelpLine();
        pushKeyList(c.keys);
        EXPECT_EQ(SliderDialog(12, 10, 68, 16, 40, "Respawn Time", c.initial, c.minimum, c.maximum, c.step), c.result)
            << c.initial << " " << c.minimum << ".." << c.maximum << " step " << c.step;
        EXPECT_EQ(bytesAboveHelpLine(), before);
        // Nothing may be left over: a waiting key would mean that the dialog closed before the end
        // of the script.
        EXPECT_EQ(headless::pendingKeys(), 0u);
    }
}

// " (100)  " fills eight cells and " (0)  " only six. The last two cells checked after Home are
// blanks from the earlier text, and the new text's own blanks cover the old "0)".
TEST(SliderDialog, RedrawsTheBarAndBlanksWhatALongerNumberLeft) {
    startOnPatternedScreen();
    pushKeyList({End});
    headless::pushStep([] {
        EXPECT_EQ(markerCell(), 39);
        EXPECT_EQ(textAt(53, 13, 8), " (100)  ");
    });
    pushKeyList({Home});
    headless::pushStep([] {
        EXPECT_EQ(markerCell(), 0);
        EXPECT_EQ(textAt(53, 13, 8), " (0)    ");
    });
    pushKeyList({Right});
    headless::pushStep([] { EXPECT_EQ(textAt(53, 13, 6), " (1)  "); });
    headless::pushKeys({27});
    EXPECT_EQ(SliderDialog(10, 10, 70, 16, 40, "Maximum Health", 50, 0, 100, 1), 50);
    EXPECT_EQ(textAt(14, 24, 52), "Use the arrow keys, home and end to adjust the value");  // help line stays
}

}  // namespace
