/*
 * Checks the message boxes and the yes/no box by reading characters and attributes from a headless
 * screen. The keys are queued before a box is opened, since the call blocks until it is answered,
 * and a queued step inspects the screen while the box is still open. The patterned background
 * makes a cell that was not restored show up when the bytes are compared with the earlier copy.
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

// The box spans columns 15 to 65 with its middle at 40, so 42 characters start at 40 - 21 = 19 and
// the 30-character closing line at 40 - 15 = 25. The shadow takes columns 66 and 67 and row 15,
// which the saved area has to include for the final comparison to hold.
TEST(MessageBox, ErrorLayoutCentresTheTextAndTheClosingLine) {
    startOnPatternedScreen();
    auto before = headless::screenBytes();
    const std::string text(42, '#');
    headless::pushStep([&] {
        EXPECT_EQ(charAt(15, 10), 218);
        EXPECT_EQ(charAt(65, 14), 217);
        EXPECT_EQ(textAt(16, 11, 3), "   ");
        EXPECT_EQ(textAt(19, 11, 42), text);
        EXPECT_TRUE(runHasAttribute(19, 11, 42, AttrErrorText));
        EXPECT_EQ(attrAt(18, 11), AttrErrorBox);
        EXPECT_EQ(textAt(16, 12, 49), std::string(49, ' '));
        EXPECT_EQ(textAt(25, 13, 30), "Smash the keyboard to continue");
        EXPECT_TRUE(runHasAttribute(16, 13, 49, AttrErrorBox));
        EXPECT_EQ(attrAt(66, 11), AttrShadow);
        EXPECT_EQ(attrAt(67, 15), AttrShadow);
        EXPECT_EQ(attrAt(17, 15), AttrShadow);
    });
    headless::pushKeys({'q'});
    showError(15, 10, 65, 14, text.c_str());
    EXPECT_EQ(headless::screenBytes(), before);
}

TEST(MessageBox, TextCentringFollowsItsLength) {
    // The game's 41-character message sits one column right of a 42-character one.
    startOnPatternedScreen();
    // Half of an odd length is rounded down: 40 - 41 / 2 is 20, where 42 characters give 19.
    headless::pushStep([] { EXPECT_EQ(textAt(20, 11, 41), "Group file DUKE3D.GRP could not be found."); });
    headless::pushKeys({'q'});
    showError(15, 10, 65, 14, "Group file DUKE3D.GRP could not be found.");
}

TEST(MessageBox, NoticeIsWhiteOnGreenThroughout) {
    startOnPatternedScreen();
    auto before = headless::screenBytes();
    headless::pushStep([] {
        EXPECT_EQ(textAt(34, 11, 12), "Files ready.");
        // The 51 columns from 15 to 65 include the frame. Unlike the error box, the notice has no
        // separate attribute for its message.
        for (int y = 10; y <= 14; ++y) EXPECT_TRUE(runHasAttribute(15, y, 51, AttrNoticeBox)) << y;
        EXPECT_EQ(textAt(25, 13, 30), "Smash the keyboard to continue");
    });
    headless::pushKeys({' '});
    showNotice(15, 10, 65, 14, "Files ready.");
    EXPECT_EQ(headless::screenBytes(), before);
}

// An extended key takes two reads. The box uses up the first, and the scan code left behind is
// enough for pollKey to report Down.
TEST(MessageBox, ConsumesOneReadSoAnExtendedKeyLeavesItsScanCode) {
    startOnPatternedScreen();
    headless::pushExtended(headless::Down);
    showError(15, 10, 65, 14, "x");
    ASSERT_EQ(headless::pendingKeys(), 1u);
    EXPECT_EQ(pollKey(), KeyDown);
}

const char* const YesHelp = "Save current setup and exit the kortune program";
const char* const NoHelp = "Do not save current setup, but exit the kortune program";

// The row is compared over 79 columns, blanks included, so remains of an earlier text would fail.
// The 47 characters of YesHelp start at 40 - 23 = 17, the 55 of NoHelp at 40 - 27 = 13.
void expectHelpLine(const char* text) {
    std::string line(79, ' ');
    std::string t(text);
    line.replace(static_cast<std::size_t>(40 - static_cast<int>(t.size()) / 2), t.size(), t);
    EXPECT_EQ(textAt(0, 24, 79), line);
}

// From the corner (31, 9) the prompts start at column 31 + 2 = 33 and the answers at 31 + 8 = 39.
// The highlight covers just the letters of the answer, hence the frame attribute on both sides of
// Yes.
TEST(ConfirmBox, OpeningLayoutOfTheSaveQuestion) {
    startOnPatternedScreen();
    headless::pushStep([] {
        EXPECT_EQ(charAt(31, 9), 218);
        EXPECT_EQ(charAt(49, 16), 217);
        EXPECT_EQ(textAt(32, 10, 17), " Save Settings   ");
        EXPECT_TRUE(runHasAttribute(33, 10, 13, AttrPrompt));
        EXPECT_EQ(textAt(33, 11, 15), "before exiting?");
        EXPECT_TRUE(runHasAttribute(33, 11, 15, AttrPrompt));
        EXPECT_EQ(charAt(31, 11), 179);  // no separator under the first line
        EXPECT_EQ(textAt(32, 12, 17), "       Yes       ");
        EXPECT_TRUE(runHasAttribute(39, 12, 3, AttrSelected));
        EXPECT_EQ(attrAt(38, 12), AttrFrame);
        EXPECT_EQ(attrAt(42, 12), AttrFrame);
        EXPECT_EQ(textAt(39, 13, 2), "No");
        EXPECT_TRUE(runHasAttribute(39, 13, 2, AttrText));
        EXPECT_EQ(charAt(31, 14), 195);
        EXPECT_EQ(charAt(49, 14), 180);
        EXPECT_EQ(textAt(32, 15, 17), "   Esc Aborts    ");
        EXPECT_TRUE(runHasAttribute(32, 15, 17, AttrFrame));
        expectHelpLine(YesHelp);
        EXPECT_TRUE(runHasAttribute(0, 24, 79, AttrHelpLine));
        EXPECT_EQ(attrAt(50, 10), AttrShadow);
        EXPECT_EQ(attrAt(51, 17), AttrShadow);
    });
    headless::pushKeys({13});
    EXPECT_EQ(ConfirmBox(31, 9, 49, 16, "Save Settings", "before exiting?"), 2);
}

// The step is queued behind the Down key, so it sees the box after the toggle and before Enter.
TEST(ConfirmBox, NoSelectedSwapsColoursAndHelpText) {
    startOnPatternedScreen();
    headless::pushExtended(headless::Down);
    headless::pushStep([] {
        EXPECT_TRUE(runHasAttribute(39, 12, 3, AttrText));
        EXPECT_TRUE(runHasAttribute(39, 13, 2, AttrSelected));
        expectHelpLine(NoHelp);
    });
    headless::pushKeys({13});
    EXPECT_EQ(ConfirmBox(31, 9, 49, 16, "Save Settings", "before exiting?"), 1);
    expectHelpLine(NoHelp);  // the help line keeps the last answer's text
}

// Toggling twice leads back to Yes, and Escape gives 0 whichever answer is highlighted. The
// capitals H and P act as Up and Down because their codes equal the scan codes of those arrows; y,
// n and the other keys in the last case change nothing.
TEST(ConfirmBox, KeysAndResults) {
    struct Case {
        std::vector<int> keys;
        int16_t result;
    };
    const int up = Ext + headless::Up, down = Ext + headless::Down;
    const Case cases[] = {
        {{13}, 2},
        {{down, 13}, 1},
        {{up, 13}, 1},  // no end stop: Up from Yes selects No
        {{up, up, 13}, 2},
        {{down, up, 13}, 2},
        {{'H', 13}, 1},
        {{'P', 'P', 13}, 2},
        {{27}, 0},
        {{down, 27}, 0},
        {{'y', 'n', ' ', Ext + headless::Home, Ext + headless::Right, 13}, 2},
    };
    for (const auto& c : cases) {
        startOnPatternedScreen();
        // The help line is left out of the comparison because the box does not restore it.
        auto before = bytesAboveHelpLine();
        pushKeyList(c.keys);
        EXPECT_EQ(ConfirmBox(31, 9, 49, 16, "Save Settings", "before exiting?"), c.result) << c.keys.size();
        EXPECT_EQ(bytesAboveHelpLine(), before);
        EXPECT_EQ(headless::pendingKeys(), 0u);
    }
}

}  // namespace
