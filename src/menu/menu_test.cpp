/*
 * Tests the menu engine by queueing key presses and then letting runMenu consume them, with checks
 * queued between the keys so that they see the screen while the menu is still open. Keys and
 * checks therefore have to be queued before runMenu is called, and the queue has to end in an
 * Escape or in an action result that closes the menu. The fixture gives each test its own menu and
 * resets the screen, the settings and the two globals that countingAction works with.
 */
#include "menu/menu.h"

#include "platform/terminal/console.h"
#include "platform/terminal/headless.h"
#include "screen/area.h"
#include "screen/screen_testing.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace screen::testing;
using platform::headless::rowText;
using settings::theSettings;

constexpr int Down = Ext + 80, Up = Ext + 72;
constexpr int Enter = 13, Escape = 27, Space = 32;

// A MenuAction is a plain function pointer without arguments, so the count and the answer have to
// travel through globals.
int actionCalls = 0;
int16_t nextResult = 0;

int16_t countingAction() {
    ++actionCalls;
    return nextResult;
}

// Settings values 74 and 76 are unused by the program, so a test may flip them freely.
constexpr int ToggleA = settings::Reserved74;
constexpr int ToggleB = settings::Reserved76;
constexpr int Shown = settings::BotCount;

menu::Menu makeMenu() {
    menu::Menu m;
    m.title = "Test Menu";
    m.x1 = 20;
    m.y1 = 4;
    m.x2 = 56;
    m.valueRows[0] = {"Count", menu::NumberForm, static_cast<int16_t>(Shown)};
    m.valueRows[1] = {"Kind", menu::TextForm, static_cast<int16_t>(settings::GameType)};
    m.valueRowCount = 2;
    m.items[0] = {"Run it", menu::ActionItem, 0, countingAction, "help of run"};
    m.items[1] = {"First toggle", menu::ToggleItem, static_cast<int16_t>(ToggleA), nullptr, "help of first"};
    m.items[2] = {"Second toggle", menu::ToggleItem, static_cast<int16_t>(ToggleB), nullptr, "help of second"};
    m.itemCount = 3;
    // firstItemRow depends on y1 and the value rows, so both are set before this. Here the items
    // start on row 10, and 10 + 3 + 2 = 15: items on 10 to 12, separator on 13, key hint on 14,
    // bottom edge on 15.
    m.y2 = static_cast<int16_t>(menu::firstItemRow(m) + m.itemCount + 2);
    return m;
}

class MenuEngine : public ::testing::Test {
protected:
    void SetUp() override {
        // A patterned background makes cells that a closing menu fails to put back show up as
        // differences.
        startOnPatternedScreen();
        settings::restoreDefaults();
        actionCalls = 0;
        nextResult = 0;
        theSettings.values[ToggleA] = 0;
        theSettings.values[ToggleB] = 0;
    }

    // Built before SetUp runs, which is harmless because the menu holds setting indexes and not
    // their values. A new fixture object per test also means that selection starts at 0.
    menu::Menu m = makeMenu();
    int itemRow(int i) const { return menu::firstItemRow(m) + i; }
    // The label sits after the "[ ] " mark on toggle items.
    int labelColumn(int i) const { return m.x1 + 2 + (m.items[i].kind == menu::ToggleItem ? 4 : 0); }
    bool highlighted(int i) const { return attrAt(labelColumn(i), itemRow(i)) == screen::AttrSelected; }
    std::string helpLine() const { return rowText(24, 0, 78); }
    // The help line as columns 0 to 78 show it, the text starting at 40 minus half its length,
    // rounded down: "help of run" has 11 characters and starts at 40 - 5 = 35.
    static std::string centred(const char* text) {
        std::string line(79, ' ');
        int length = static_cast<int>(std::string(text).size());
        line.replace(static_cast<std::size_t>(40 - length / 2), static_cast<std::size_t>(length), text);
        return line;
    }
};

TEST_F(MenuEngine, DrawsFrameTitleValueRowsItemsAndKeyHintOnTheirRows) {
    theSettings.values[ToggleA] = 1;
    menu::drawMenu(m, 0, true);
    // The numbers are code page 437 line characters: 218 and 192 are the left corners, 195 is the
    // left end of a separator, 179 the vertical edge.
    EXPECT_EQ(charAt(20, 4), 218);
    EXPECT_EQ(textAt(34, 5, 9), "Test Menu");
    EXPECT_EQ(charAt(20, 6), 195);  // below the title
    EXPECT_EQ(textAt(22, 7, 11), "Count [ 3 ]");
    EXPECT_EQ(textAt(22, 8, 15), "Kind ( Local ) ");
    EXPECT_TRUE(runHasAttribute(22, 7, 11, screen::AttrPrompt));
    EXPECT_EQ(charAt(20, 9), 195);  // below the value rows
    EXPECT_EQ(textAt(22, 10, 6), "Run it");
    EXPECT_EQ(textAt(22, 11, 16), std::string("[X] First toggle"));
    EXPECT_EQ(charAt(23, 12), 0);  // a toggle at 0 shows character 0
    EXPECT_EQ(charAt(20, 13), 195);
    EXPECT_EQ(textAt(23, 14, 30), std::string(menu::MenuKeyHint));
    EXPECT_EQ(charAt(20, 15), 192);
    EXPECT_TRUE(highlighted(0));
    EXPECT_FALSE(highlighted(1));
    EXPECT_EQ(attrAt(22, 11), screen::AttrText);  // the mark is never highlighted
    EXPECT_EQ(attrAt(28, 10), screen::AttrFrame);  // only the label's own cells change colour
    EXPECT_EQ(helpLine(), centred("help of run"));
}

TEST_F(MenuEngine, NumberRowsClearToTheFrameTextRowsStopTwoColumnsShort) {
    menu::drawMenu(m, 0, true);
    // Marks the whole inside of both value rows, so that the unframed redraw shows exactly which
    // cells it writes.
    for (int column = 21; column < 56; ++column) {
        platform::putCell(column, 7, '#', 0x44);
        platform::putCell(column, 8, '#', 0x44);
    }
    menu::drawMenu(m, 0, false);
    EXPECT_EQ(textAt(22, 7, 34), "Count [ 3 ]" + std::string(23, ' '));
    // The text row is written from column 22 to 53, which is 14 characters and 18 blanks; columns
    // 54 and 55 keep their marks.
    EXPECT_EQ(textAt(22, 8, 34), "Kind ( Local )" + std::string(18, ' ') + "##");
    EXPECT_EQ(charAt(56, 7), 179);  // the frame itself is not redrawn, nor written over
}

TEST_F(MenuEngine, LongValuesAreCutWhereTheRowsClearingEndsAndStayStoredWhole) {
    const std::string hangup(55, 'H');  // as a hand-edited DUKE3D.CFG may hold it
    settings::setSlotText(theSettings.values[settings::HangupStringSlot], hangup.c_str());
    const std::string stored = settings::slotOf(settings::HangupStringSlot);
    // The lowest int16_t has the longest decimal text, six characters with its sign.
    theSettings.values[Shown] = -32768;
    struct Case {
        const char* what;
        menu::ValueRow row;
        int16_t x1, x2;
        std::string shown;  // from the label on, up to the frame
    };
    const Case cases[] = {
        // "Setup Modem": the text stops at right - 3, the two columns left of the frame keep theirs.
        {"text form", {"Hangup String", menu::TextForm, static_cast<int16_t>(settings::HangupStringSlot)}, 4, 76,
         "Hangup String ( " + stored + "##"},
        {"number form", {"A long counter", menu::NumberForm, static_cast<int16_t>(Shown)}, 20, 40,
         "A long counter [ -"},
    };
    for (const Case& c : cases) {
        m.x1 = c.x1;
        m.x2 = c.x2;
        m.valueRows[0] = c.row;
        // The framed draw puts the right edge in place, so that the check after the unframed one
        // can tell whether a long value ran over it.
        menu::drawMenu(m, 0, true);
        for (int column = c.x1 + 1; column < c.x2; ++column) platform::putCell(column, 7, '#', 0x44);
        menu::drawMenu(m, 0, false);
        EXPECT_EQ(textAt(c.x1 + 2, 7, c.x2 - c.x1 - 2), c.shown) << c.what;
        EXPECT_EQ(charAt(c.x2, 7), 179) << c.what;  // the frame's right edge
    }
    EXPECT_EQ(settings::slotOf(settings::HangupStringSlot), stored);
    EXPECT_EQ(stored, hangup.substr(0, settings::TextSlotBufferSize - 1));
}

TEST_F(MenuEngine, UpAndDownWrapAround) {
    pushKeyList({Up});
    platform::headless::pushStep([&] {
        EXPECT_TRUE(highlighted(2));
        EXPECT_FALSE(highlighted(0));
        EXPECT_EQ(helpLine(), centred("help of second"));
    });
    pushKeyList({Down});
    platform::headless::pushStep([&] {
        EXPECT_TRUE(highlighted(0));
        EXPECT_FALSE(highlighted(2));
    });
    pushKeyList({Escape});
    EXPECT_EQ(menu::runMenu(m), 0);
    EXPECT_EQ(m.selection, 0);
}

TEST_F(MenuEngine, EnterAndSpaceFlipTogglesAndTwoBecomesZero) {
    // A flip computed as 1 - value would turn this 2 into -1; the test wants 0. The first toggle
    // goes 0, 1, 0 in the same run.
    theSettings.values[ToggleB] = 2;
    pushKeyList({Down, Enter});
    platform::headless::pushStep([&] { EXPECT_EQ(charAt(23, itemRow(1)), 'X'); });
    pushKeyList({Space, Down, Space, Escape});
    menu::runMenu(m);
    EXPECT_EQ(theSettings.values[ToggleA], 0);
    EXPECT_EQ(theSettings.values[ToggleB], 0);
}

TEST_F(MenuEngine, SpaceOnAnActionDoesNothingEnterRunsIt) {
    pushKeyList({Space, Space});
    platform::headless::pushStep([&] { EXPECT_EQ(actionCalls, 0); });
    pushKeyList({Enter, Escape});
    menu::runMenu(m);
    EXPECT_EQ(actionCalls, 1);
}

TEST_F(MenuEngine, SelectionIsRememberedAfterEscapeAndReopening) {
    pushKeyList({Down, Down, Escape});
    menu::runMenu(m);
    platform::headless::pushStep([&] {
        EXPECT_TRUE(highlighted(2));
        EXPECT_FALSE(highlighted(0));
    });
    pushKeyList({Escape});
    menu::runMenu(m);
    EXPECT_EQ(m.selection, 2);
}

TEST_F(MenuEngine, ClosingPutsBackWhatLayUnderTheMenuAndItsShadow) {
    // Enter flips a toggle on the way, so the restored area is also checked after a redraw inside
    // the open menu.
    auto before = bytesAboveHelpLine();
    pushKeyList({Down, Enter, Escape});
    menu::runMenu(m);
    EXPECT_EQ(bytesAboveHelpLine(), before);
}

// Stands in for a dialog: it changes a shown setting and leaves its own text on the help line,
// both of which the menu has to redraw after a result of 0.
int16_t changeShownValue() {
    theSettings.values[Shown] = 12;
    screen::showHelpLine("a dialog's own help");
    return 0;
}

TEST_F(MenuEngine, AfterAnActionValueRowsShowTheNewValueAndTheHelpLineComesBack) {
    m.items[0].action = changeShownValue;
    pushKeyList({Enter});
    platform::headless::pushStep([&] {
        EXPECT_EQ(textAt(22, 7, 12), "Count [ 12 ]");
        EXPECT_EQ(helpLine(), centred("help of run"));
    });
    pushKeyList({Escape});
    menu::runMenu(m);
}

// openInner cannot capture the menu to run, so it finds it here. The menu pointed to must live
// until the outer runMenu returns.
menu::Menu* innerMenu = nullptr;
int16_t openInner() { return menu::runMenu(*innerMenu); }

TEST_F(MenuEngine, AnActionResultOfOneClosesOnlyItsOwnMenu) {
    menu::Menu inner = makeMenu();
    inner.title = "Inner";
    inner.x1 = 30;
    inner.x2 = 60;
    inner.y1 = 6;
    inner.y2 = static_cast<int16_t>(menu::firstItemRow(inner) + inner.itemCount + 2);
    innerMenu = &inner;
    m.items[0].action = openInner;
    // The inner action answers 1, which closes the inner menu; its runMenu then returns 0, and
    // openInner hands that 0 to the outer menu, which stays open.
    nextResult = 1;
    menu::drawMenu(m, 0, true);
    auto outerShown = bytesAboveHelpLine();

    pushKeyList({Enter, Enter});  // opens the inner menu, whose action answers 1
    platform::headless::pushStep([&] {
        EXPECT_EQ(actionCalls, 1);
        EXPECT_EQ(bytesAboveHelpLine(), outerShown);  // the inner menu is gone, the outer one shows
    });
    pushKeyList({Escape});
    EXPECT_EQ(menu::runMenu(m), 0);
}

TEST_F(MenuEngine, MinusOneEndsAtOnceLeavingTheScreenAndTheSelection) {
    nextResult = -1;
    m.items[2] = {"Launch", menu::ActionItem, 0, countingAction, "help of launch"};
    pushKeyList({Down, Down, Enter});
    EXPECT_EQ(menu::runMenu(m), -1);
    EXPECT_EQ(textAt(34, 5, 9), "Test Menu");  // nothing was put back
    // The highlight had moved to item 2, so a run ended by -1 does not write its position back to
    // the menu as Escape does.
    EXPECT_EQ(m.selection, 0);
}

TEST_F(MenuEngine, CapitalLettersActAsTheirScanCodes) {
    // 'P' is 80 and 'H' is 72, the scan codes of Down and Up without Ext. One P goes to item 1,
    // then two H go to item 0 and round to item 2.
    pushKeyList({'P'});
    platform::headless::pushStep([&] { EXPECT_TRUE(highlighted(1)); });
    pushKeyList({'H', 'H'});
    platform::headless::pushStep([&] { EXPECT_TRUE(highlighted(2)); });
    pushKeyList({Escape});
    menu::runMenu(m);
}

}  // namespace
