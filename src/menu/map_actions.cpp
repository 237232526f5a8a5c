/*
 * Chooses the game type and the map to be played. A level or user map is stored as a file name in
 * the map slot together with the UserMap flag, and both stay untouched when the list is left
 * without a choice. A picked level returns 1, which closes the menu that called the action, while
 * the other ways out return 0 and keep it open. The four episode lists share one function driven
 * by a table.
 */
#include "menu/map_actions.h"

#include "menu/action_table.h"
#include "menu/menu_tree.h"
#include "screen/dialogs.h"

#include <cstdio>

namespace menu {

using namespace settings;

const char GameTypeNames[4][EntrySize] = {"Local Game", "Modem Game", "Serial Game", "Network Game"};

// The position gives the level number in the file name, so the order must not change. The first
// episode has seven names and its last four entries are empty; levelCount keeps them out of the
// list.
const char LevelNames[EpisodeCount][MaxLevels][EntrySize] = {
    {"Hollywood Holocaust", "Red Light District", "Death Row", "Toxic Dump", "The Abyss", "Launch Facillity",
     "Faces Of Death"},
    {"Space Port", "Incubator", "Warp Factor", "Fusion Station", "Occupied Territory", "Tiberius Station",
     "Lunar Reactor", "Dark Side", "Overlord", "Spin Cycle", "Lunatic Fringe"},
    {"Raw Meat", "Bank Roll", "Flood Zone", "L.A. Rumble", "Movie Set", "Rapid Transit", "Fahrenheit", "Hotel Hell",
     "Stadium", "Tier Drops", "Freeway"},
    {"It's Impossible", "Duke-Burger", "Shop-n-Bag", "Babe Land", "Pigsty", "Going Postal", "XXX-Stacy",
     "Critical Mass", "Derelict", "The Queen", "Area 51"},
};

namespace {

// The game type values are the numbers of the slots holding their names.
constexpr int16_t LocalGame = 6, ModemGame = 7, SerialGame = 8, NetworkGame = 9;

// One episode's list: which row of LevelNames it shows, how many entries count, how the file name
// is built and where the box stands.
struct EpisodeAction {
    int episode;
    const char* title;
    int16_t levelCount;
    const char* fileNameFormat;  // the game's own file names: episode 4 has a lower-case extension
    int16_t x1, y1, x2, y2;
};

// The box grows with the list: four more levels than in the first episode make the other boxes
// four rows taller. The table is constexpr because it is used as a template argument below.
constexpr EpisodeAction EpisodeActions[EpisodeCount] = {
    {0, "Select level for L.A. Meltdown", 7, "E1L%d.MAP", 22, 6, 56, 18},
    {1, "Select level for Lunar Apocalypse", 11, "E2L%d.MAP", 22, 4, 56, 20},
    {2, "Select level for Shrapnel City", 11, "E3L%d.MAP", 22, 4, 56, 20},
    {3, "Select level for The Birth", 11, "E4L%d.map", 22, 4, 56, 20},
};

// Level numbers start at 1 and indexes at 0: index 10 in the second episode gives "E2L11.MAP".
int16_t runEpisode(const EpisodeAction& a) {
    int16_t index = screen::ChoiceList(a.x1, a.y1, a.x2, a.y2, a.title, LevelNames[a.episode], a.levelCount);
    if (index == -1) return 0;
    char fileName[16];
    std::snprintf(fileName, sizeof fileName, a.fileNameFormat, index + 1);
    setSlotText(value(MapNameSlot), fileName);
    // Must change together with the name, or an episode level would still be marked as a user map.
    value(UserMap) = 0;
    return 1;
}

// A menu action takes no arguments, so each table row gets a function of its own that calls
// runEpisode with that row.
constexpr auto EpisodeFunctions = actionsForRows<EpisodeActions, runEpisode>();

}  // namespace

MenuAction episodeAction(int episode) { return EpisodeFunctions[static_cast<std::size_t>(episode)]; }

// For the three connected types the setup menu runs first and the type is stored after it has been
// left, so the old type still stands while the setup is open. A local game has no setup menu, and
// leaving the list changes nothing.
int16_t chooseGameType() {
    switch (screen::ChoiceList(24, 8, 56, 17, "Game Type", GameTypeNames, 4)) {
    case 0:
        value(GameType) = LocalGame;
        break;
    case 1:
        runRepeatedly(menuOf(MenuId::ModemGame));
        value(GameType) = ModemGame;
        break;
    case 2:
        runRepeatedly(menuOf(MenuId::SerialGame));
        value(GameType) = SerialGame;
        break;
    case 3:
        runRepeatedly(menuOf(MenuId::NetworkGame));
        value(GameType) = NetworkGame;
        break;
    default:
        break;
    }
    return 0;
}

int16_t selectUserMap() {
    screen::UserMapList list{};
    int16_t index = screen::MapPicker(list);
    // -1 covers both Escape and a directory without map files. Otherwise the index refers to the
    // list that the picker has just filled.
    if (index != -1) {
        setSlotText(value(MapNameSlot), list[index]);
        value(UserMap) = 1;
    }
    return 0;
}

}  // namespace menu
