/*
 * Drives the priority editor with scripted keys and compares two things: the table in memory and
 * the names on the screen. Weapons supplies a table with filled guard bytes behind its entries,
 * and shownNames reads the order and the highlight back from the screen. Checks of the open editor
 * are queued ahead of the Escape that closes it, because the call does not return before. The box
 * used throughout has 17 - 7 - 5 = 5 list rows, on screen rows 10 to 14.
 */
#include "screen/area.h"
#include "screen/dialogs.h"
#include "screen/screen_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace screen;
using namespace screen::testing;
namespace headless = platform::headless;

namespace {

const char* const Status = "Esc Exits \x18\x19 Move  1-5 Set Priority";
const int Up = Ext + headless::Up, Down = Ext + headless::Down, Home = Ext + headless::Home,
          End = Ext + headless::End;

// Five weapons and two guard entries behind them that the editor must not touch.
struct Weapons {
    // Names must fit 19 characters plus the terminator, and fewer than seven of them leave room
    // for a guard. Five names fill 100 bytes and leave 40 guard bytes; three leave 80.
    explicit Weapons(std::vector<std::string> names) : count(static_cast<int16_t>(names.size())) {
        std::memset(table, 0, sizeof table);
        for (std::size_t i = 0; i < names.size(); ++i) std::strcpy(table[i], names[i].c_str());
        std::memset(table[names.size()], '#', sizeof table - names.size() * EntrySize);
    }
    std::vector<std::string> order() const {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) names.emplace_back(table[i]);
        return names;
    }
    bool guardsIntact() const {
        // Walks the table as plain bytes from the end of the last used entry, so a stray write of
        // one byte is noticed too.
        for (std::size_t i = static_cast<std::size_t>(count) * EntrySize; i < sizeof table; ++i) {
            if (reinterpret_cast<const char*>(table)[i] != '#') return false;
        }
        return true;
    }
    char table[7][EntrySize];
    int16_t count;
};

const std::vector<std::string> Standard{"Pistol", "Shotgun", "Chaingun", "RPG", "Shrinker"};

// The names on the list rows (10 to 14) and the highlighted row, as the screen shows them.
std::vector<std::string> shownNames(int count, int* highlighted) {
    std::vector<std::string> names;
    *highlighted = -1;
    for (int r = 0; r < count; ++r) {
        std::string row = textAt(24, 10 + r, 33);
        // Cutting at the first blank works because the names used here are single words.
        names.push_back(row.substr(0, row.find(' ')));
        if (attrAt(24, 10 + r) == AttrSelected) {
            // Fails if an earlier row was already highlighted, which catches an old highlight that
            // was not cleared.
            EXPECT_EQ(*highlighted, -1) << "two highlights";
            *highlighted = r;
        }
    }
    return names;
}

// The title has 21 characters and starts at 40 - 10 = 30. The status text has 35 and fills columns
// 23 to 57 of row 16. The scroll bar in column 58 spans the five list rows: an end piece on rows
// 10 and 14 and three cells between, the first of them marked while the first entry is
// highlighted.
TEST(PriorityEditor, OpeningLayoutOfTheWeaponPriority) {
    startOnPatternedScreen();
    Weapons weapons(Standard);
    auto before = headless::screenBytes();
    headless::pushStep([] {
        EXPECT_EQ(textAt(30, 8, 21), "Setup Weapon Priority");
        EXPECT_TRUE(runHasAttribute(30, 8, 21, AttrFrame));
        EXPECT_EQ(charAt(21, 9), 195);
        EXPECT_EQ(charAt(59, 15), 180);
        for (int r = 0; r < 5; ++r) {
            EXPECT_EQ(textAt(22, 10 + r, 2), std::to_string(r + 1) + " ") << r;
            EXPECT_TRUE(runHasAttribute(22, 10 + r, 2, AttrFrame)) << r;
            EXPECT_EQ(textAt(24, 10 + r, Standard[static_cast<std::size_t>(r)].size()), Standard[static_cast<std::size_t>(r)]);
        }
        EXPECT_TRUE(runHasAttribute(24, 10, 6, AttrSelected));
        EXPECT_TRUE(runHasAttribute(24, 11, 7, AttrText));
        EXPECT_EQ(textAt(58, 10, 1), "\x1e");
        EXPECT_EQ(textAt(58, 11, 1), "\xdb");
        EXPECT_EQ(textAt(58, 12, 1), "\xb0");
        EXPECT_EQ(textAt(58, 13, 1), "\xb0");
        EXPECT_EQ(textAt(58, 14, 1), "\x1f");
        EXPECT_EQ(textAt(23, 16, 35), Status);
        EXPECT_TRUE(runHasAttribute(23, 16, 35, AttrFrame));
        EXPECT_EQ(attrAt(60, 8), AttrShadow);
        EXPECT_EQ(attrAt(61, 18), AttrShadow);
    });
    headless::pushKeys({27});
    EXPECT_EQ(PriorityEditor(21, 7, 59, 17, "Setup Weapon Priority", weapons.table, weapons.count, Status), -1);
    EXPECT_EQ(headless::screenBytes(), before);
}

// A digit leaves the highlight on its row: after RPG goes from row 3 to rank 1, row 3 shows
// Chaingun. Enter takes the highlight along, so RPG ends on row 2. From the last row four Enters
// reach the top and the fifth does nothing.
TEST(PriorityEditor, RanksAndRaises) {
    struct Case {
        const char* name;
        std::vector<std::string> start;
        std::vector<int> keys;
        std::vector<std::string> order;
        int highlighted;
    };
    // In the case of the capitals, P, H, O and G act as Down, Up, End and Home. The highlight goes
    // through rows 1, 2, 1, 4, 0 and 1, and the 4 then moves Shotgun to the fourth place.
    const Case cases[] = {
        {"rank 1 for RPG", Standard, {Down, Down, Down, '1'}, {"RPG", "Pistol", "Shotgun", "Chaingun", "Shrinker"}, 3},
        {"Enter raises RPG", Standard, {Down, Down, Down, 13}, {"Pistol", "Shotgun", "RPG", "Chaingun", "Shrinker"}, 2},
        {"rank 5 for Pistol", Standard, {'5'}, {"Shotgun", "Chaingun", "RPG", "Shrinker", "Pistol"}, 0},
        {"its own rank", Standard, {Down, Down, '3'}, Standard, 2},
        {"Enter on the first row", Standard, {13, 13}, Standard, 0},
        {"Enter all the way up", Standard, {End, 13, 13, 13, 13, 13},
         {"Shrinker", "Pistol", "Shotgun", "Chaingun", "RPG"}, 0},
        {"other digits", Standard, {'0', '6', '9', Down, '0'}, Standard, 1},
        {"Up and Home stop at the first", Standard, {Up, End, Home, Up}, Standard, 0},
        {"Down stops at the last", Standard, {Down, Down, Down, Down, Down, Down}, Standard, 4},
        {"capitals move", Standard, {'P', 'P', 'H', 'O', 'G', 'P', '4'}, {"Pistol", "Chaingun", "RPG", "Shotgun", "Shrinker"}, 1},
        {"three entries ignore 4 and 5", {"Pistol", "Shotgun", "RPG"}, {'4', '5', '3'}, {"Shotgun", "RPG", "Pistol"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOnPatternedScreen();
        auto before = headless::screenBytes();
        Weapons weapons(c.start);
        pushKeyList(c.keys);
        // The step captures by reference and runs inside the PriorityEditor call below, while
        // weapons and c still exist.
        headless::pushStep([&] {
            EXPECT_EQ(weapons.order(), c.order);  // changed in place while the editor is open
            int highlighted = -1;
            EXPECT_EQ(shownNames(weapons.count, &highlighted), c.order);
            EXPECT_EQ(highlighted, c.highlighted);
        });
        headless::pushKeys({27});
        EXPECT_EQ(PriorityEditor(21, 7, 59, 17, "Setup Weapon Priority", weapons.table, weapons.count, Status), -1);
        EXPECT_EQ(weapons.order(), c.order);  // no undo on Escape
        EXPECT_TRUE(weapons.guardsIntact());
        EXPECT_EQ(headless::screenBytes(), before);
        EXPECT_EQ(headless::pendingKeys(), 0u);  // nothing but Escape closed it
    }
}

// The text RPG and its terminator take bytes 0 to 3, and the planted tail lies in bytes 5 to 8. A
// move that copied text up to the terminator would lose it, so the comparison covers the full 20
// bytes.
TEST(PriorityEditor, MovesWholeEntries) {
    startOnPatternedScreen();
    Weapons weapons(Standard);
    std::memcpy(weapons.table[3] + 4, "\0tail", 5);  // bytes behind the text travel with the entry
    char rpg[EntrySize];
    std::memcpy(rpg, weapons.table[3], EntrySize);
    pushKeyList({Down, Down, Down, '1', 27});
    PriorityEditor(21, 7, 59, 17, "Setup Weapon Priority", weapons.table, weapons.count, Status);
    EXPECT_EQ(std::memcmp(weapons.table[0], rpg, EntrySize), 0);
}

}  // namespace
