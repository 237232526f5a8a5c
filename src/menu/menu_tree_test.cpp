/*
 * Tests the menu tree through what reaches the headless terminal: the text and attributes of
 * single screen rows. Some tests draw a menu directly with drawMenu. Those about moving through
 * menus queue keys and check steps first and then call runMenu, because the checks have to happen
 * while the menu is open.
 */
#include "menu/menu_tree.h"

#include "menu/menu_testing.h"
#include "platform/terminal/console.h"
#include "screen/area.h"

#include <gtest/gtest.h>

namespace {

using namespace menu::testing;
using menu::MenuId;
using menu::menuOf;
using platform::headless::rowText;

class MenuTree : public MenuFixture {};

TEST_F(MenuTree, MainMenuWithAndWithoutDeveloperMode) {
    struct Case {
        bool developerMode;
        std::vector<std::string> items;
        int bottom;
    };
    // The frame starts at row 5 and the items at row 10. Six items fill rows 10 to 15, then come
    // the separator at 16, the key hint at 17 and the bottom edge at 18; a seventh item moves
    // these down by one.
    const Case cases[] = {
        {false,
         {"Bot Options", "Player Options", "Map Selection", "Game type", "[ ] Enable modem joke",
          "Save & Launch KOR-BOT"},
         18},
        {true,
         {"Bot Options", "Player Options", "Map Selection", "Game type", "Generate Map & Con files",
          "[ ] Enable modem joke", "Save & Launch KOR-BOT"},
         19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.developerMode ? "developer mode" : "plain");
        platform::headless::start();
        settings::value(settings::ModemJoke) = 0;
        menu::buildMenus(c.developerMode);
        menu::drawMenu(menuOf(MenuId::Main), 0, true);
        EXPECT_EQ(rowText(5, 22, 58), "\xda" + std::string(35, '\xc4') + "\xbf");
        EXPECT_EQ(rowText(6, 22, 58), "\xb3             Main Menu             \xb3");
        EXPECT_EQ(rowText(7, 22, 22), "\xc3");
        EXPECT_EQ(rowText(8, 24, 42), "Game Type ( Local )");
        EXPECT_EQ(rowText(9, 22, 22), "\xc3");
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            // The last column is included, hence the minus one: "Game type" has nine characters
            // and is read from 24 to 32.
            std::string shown = rowText(10 + static_cast<int>(i), 24, 24 + static_cast<int>(c.items[i].size()) - 1);
            if (shown.size() > 1 && shown[1] == '\0') shown[1] = ' ';  // the empty toggle mark
            EXPECT_EQ(shown, c.items[i]);
        }
        EXPECT_EQ(rowText(c.bottom - 2, 22, 22), "\xc3");
        EXPECT_EQ(rowText(c.bottom - 1, 25, 54), menu::MenuKeyHint);
        EXPECT_EQ(rowText(c.bottom, 22, 22), "\xc0");
        EXPECT_EQ(screen::testing::attrAt(24, c.bottom + 1), screen::AttrShadow);
    }
}

TEST_F(MenuTree, EveryMenuFitsTheScreenWithItsItemsRightAboveTheLowerSeparator) {
    for (bool developerMode : {false, true}) {
        menu::buildMenus(developerMode);
        // Relies on the MenuId values running from 0 without gaps; a new menu is checked here only
        // once MenuCount is raised too.
        for (int id = 0; id < menu::MenuCount; ++id) {
            const menu::Menu& m = menuOf(static_cast<MenuId>(id));
            SCOPED_TRACE(m.title);
            EXPECT_EQ(m.y2, menu::firstItemRow(m) + m.itemCount + 2);
            EXPECT_LE(m.x2, 77);
            // Row 24 shows the help text, so 23 is the lowest row a frame may use.
            EXPECT_LE(m.y2, 23);
            EXPECT_EQ(m.selection, 0);
            for (int i = 0; i < m.itemCount; ++i) {
                if (m.items[i].kind == menu::ActionItem) {
                    EXPECT_NE(m.items[i].action, nullptr) << m.items[i].label;
                }
            }
        }
    }
}

TEST_F(MenuTree, BotOptionsShowsValuesInBothForms) {
    settings::value(settings::BotCount) = 7;
    menu::drawMenu(menuOf(MenuId::BotOptions), 0, true);
    // Named levels stand in parentheses, plain numbers in brackets.
    EXPECT_EQ(rowText(7, 22, 53), "Bot Difficulty ( Come get some )");
    EXPECT_EQ(rowText(8, 22, 46), "Number of KOR-Bot's [ 7 ]");
    EXPECT_EQ(rowText(9, 22, 45), "Number of PP-Bot's [ 0 ]");
    EXPECT_EQ(rowText(10, 22, 48), "KOR-Bot Respawn Time [ 10 ]");
    EXPECT_EQ(rowText(12, 22, 38), "Choose difficulty");
}

TEST_F(MenuTree, RateMenuNamesLevelsReleaseMenuShowsNumbers) {
    settings::value(settings::CustomPistolRate) = 0;
    menu::drawMenu(menuOf(MenuId::ShootingRate), 0, true);
    EXPECT_EQ(rowText(6, 24, 46), "Pistol ( Piece a cake )");
    menu::drawMenu(menuOf(MenuId::ReleaseChances), 0, true);
    EXPECT_EQ(rowText(6, 24, 36), "Pistol [ 10 ]");
}

TEST_F(MenuTree, ConnectionTypeLeavesTheHelpLineEmpty) {
    pushKeyList(downs(2));
    // Two steps down lead to an item without help text, which must blank the line rather than
    // leave the previous item's text there; going up again must bring a text back.
    platform::headless::pushStep([] { EXPECT_EQ(helpLine(), std::string(79, ' ')); });
    pushKeyList({Up});
    platform::headless::pushStep([] { EXPECT_TRUE(rowShows(24, "Set up your Modem")); });
    pushKeyList({Escape});
    menu::runMenu(menuOf(MenuId::ModemGame));
}

TEST_F(MenuTree, ComPortMenuIsOneMenuReachedFromModemAndSerialGames) {
    // Modem game: "Setup COM Port", move to its third item, leave both menus.
    pushKeyList({Enter, Down, Down, Escape, Escape});
    menu::runMenu(menuOf(MenuId::ModemGame));
    pushKeyList({Enter});
    // The third item is still selected although the menu is now opened from the other game menu:
    // both lead to the same Menu object, and its selection outlives runMenu.
    platform::headless::pushStep([] {
        EXPECT_EQ(screen::testing::attrAt(24, 15), screen::AttrSelected);  // "Change UART Address"
        EXPECT_TRUE(rowShows(24, "Change the UART address"));
    });
    pushKeyList({Escape, Escape});
    menu::runMenu(menuOf(MenuId::SerialGame));
}

}  // namespace
