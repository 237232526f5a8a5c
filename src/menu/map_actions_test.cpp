/*
 * Checks that choosing a level, a user map or a game type stores the right name, flag or number
 * and that Escape stores nothing. Some tests call the action directly with keys queued beforehand;
 * others go through the main menu to see how the action's result closes or keeps the menus around
 * it. The user map tests work in a scratch directory, so the maps found are those the test has
 * written.
 */
#include "menu/map_actions.h"

#include "menu/menu_testing.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

namespace {

using namespace menu::testing;
using namespace settings;
using Keys = std::vector<int>;

class MapActions : public MenuFixture {
protected:
    // A string copy, so that comparisons look at the characters and not at the slot's address.
    static std::string mapName() { return slotOf(MapNameSlot); }
};

// End reaches the last level, so the stored number also proves the length of each list used: 7 for
// the first episode and 11 for the second. The fourth episode must keep its lower-case extension.
TEST_F(MapActions, LevelListsStoreTheGameFileNames) {
    struct Case {
        int episode;
        Keys keys;
        const char* stored;
    };
    const Case cases[] = {
        {0, {Enter}, "E1L1.MAP"},
        {0, {End, Enter}, "E1L7.MAP"},
        {1, {End, Enter}, "E2L11.MAP"},
        {2, {Down, Enter}, "E3L2.MAP"},
        {3, {Enter}, "E4L1.map"},
    };
    for (const Case& c : cases) {
        SetUp();
        // Set beforehand so that the check below sees the flag being cleared and not merely a
        // default of 0.
        value(UserMap) = 1;
        pushKeyList(c.keys);
        EXPECT_EQ(menu::episodeAction(c.episode)(), 1);
        EXPECT_EQ(mapName(), c.stored);
        EXPECT_EQ(value(UserMap), 0);
    }
}

TEST_F(MapActions, PickingALevelReturnsToTheMapMenuEscapeStaysInTheEpisodes) {
    // Map Selection, Select Duke3D map, L.A Meltdown, Escape: still the episode menu.
    pushKeyList(pick(2) + pick(1) + pick(0) + Keys{Escape});
    // Escape in the level list returned 0, so the episode menu is still open and the default map
    // name is unchanged.
    platform::headless::pushStep([] {
        EXPECT_TRUE(rowShows(8, "Choose an Episode"));
        EXPECT_EQ(mapName(), "E1L1.MAP");
    });
    // Lunar Apocalypse, the last level: back in the map menu with the new name.
    pushKeyList(pick(1) + Keys{End, Enter});
    // The picked level returned 1, which closed the episode menu; the map menu beneath it shows
    // the new name.
    platform::headless::pushStep([] {
        EXPECT_TRUE(rowShows(10, "Initial map ( E2L11.MAP )"));
        EXPECT_FALSE(rowShows(8, "Choose an Episode"));
    });
    runMainOn({});
}

// Goes from a user map to an escaped picker and on to an episode level: the flag is set, kept and
// finally cleared.
TEST_F(MapActions, UserMapSetsTheFlagAndALevelClearsIt) {
    testing_support::ScratchDirectory directory;
    directory.write("ARENA.MAP", "map");
    directory.write("BASE.MAP", "map");
    pushKeyList({Down, Enter});
    EXPECT_EQ(menu::selectUserMap(), 0);
    EXPECT_EQ(mapName(), "BASE.MAP");
    EXPECT_EQ(value(UserMap), 1);

    pushKeyList({Escape});
    menu::selectUserMap();
    EXPECT_EQ(mapName(), "BASE.MAP");
    EXPECT_EQ(value(UserMap), 1);

    pushKeyList({Enter});
    menu::episodeAction(0)();
    EXPECT_EQ(value(UserMap), 0);
}

TEST_F(MapActions, NoMapFileChangesNothing) {
    // Left empty on purpose, so that maps lying in the directory the tests are started from cannot
    // be found.
    testing_support::ScratchDirectory directory;
    pushKeyList({Enter});  // closes the error box
    EXPECT_EQ(menu::selectUserMap(), 0);
    EXPECT_EQ(mapName(), "E1L1.MAP");
    EXPECT_EQ(value(UserMap), 0);
}

// Catches the moment of the change: the step sees the old value 6 while the setup menu is open,
// and the new number is there after Escape has closed it.
TEST_F(MapActions, GameTypeIsSetWhenItsSetupMenuIsLeft) {
    struct Case {
        int index;
        const char* setupTitle;
        int titleRow;
        int16_t gameType;
    };
    const Case cases[] = {
        {1, "Setup Modem Game", 6, 7},
        {2, "Setup Serial Game", 9, 8},
        {3, "Setup Network Game", 6, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setupTitle);
        SetUp();
        pushKeyList(pick(c.index));
        platform::headless::pushStep([&] {
            EXPECT_TRUE(rowShows(c.titleRow, c.setupTitle));
            EXPECT_EQ(value(GameType), 6);
        });
        pushKeyList({Escape});
        EXPECT_EQ(menu::chooseGameType(), 0);
        EXPECT_EQ(value(GameType), c.gameType);
    }

    // The loop ended with game type 9, so this shows that the first entry sets 6 at once, without
    // a setup menu that would need another key.
    pushKeyList({Enter});
    menu::chooseGameType();
    EXPECT_EQ(value(GameType), 6);
    pushKeyList({Down, Escape});
    menu::chooseGameType();
    EXPECT_EQ(value(GameType), 6);
}

TEST_F(MapActions, MainMenuShowsTheNewGameType) {
    pushKeyList(pick(3) + pick(3) + Keys{Escape});
    // The value 9 is the number of a text slot, so the main menu shows that slot's "Network" and
    // not the list entry "Network Game".
    platform::headless::pushStep([] { EXPECT_TRUE(rowShows(8, "Game Type ( Network )")); });
    runMainOn({});
}

}  // namespace
