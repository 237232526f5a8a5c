#pragma once

#include "menu/menu_tree.h"
#include "platform/terminal/headless.h"
#include "screen/screen_testing.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The menus built on a fresh headless screen with the default settings, and short names for
// the keys that walk them.

namespace menu::testing {

using namespace screen::testing;

inline constexpr int Up = Ext + 72, Down = Ext + 80, Left = Ext + 75, Right = Ext + 77, Home = Ext + 71,
                     End = Ext + 79;
inline constexpr int Enter = 13, Escape = 27, Backspace = 8;

// A dialog's box, 0-based inclusive corners.
struct Box {
    int x1, y1, x2, y2;
};

// The dialog stands on its box: the four corners of its frame, and its title centred on the
// row below the top edge.
inline void expectDialog(const Box& box, const std::string& title) {
    EXPECT_EQ(charAt(box.x1, box.y1), 218) << title;
    EXPECT_EQ(charAt(box.x2, box.y1), 191) << title;
    EXPECT_EQ(charAt(box.x1, box.y2), 192) << title;
    EXPECT_EQ(charAt(box.x2, box.y2), 217) << title;
    const int length = static_cast<int>(title.size());
    const int column = box.x1 + (box.x2 - box.x1 + 1) / 2 - length / 2;
    EXPECT_EQ(textAt(column, box.y1 + 1, length), title);
}

inline std::vector<int> downs(int count) { return std::vector<int>(static_cast<std::size_t>(count), Down); }

// Highlights item `index` of a menu that opens on its first item and runs it.
inline std::vector<int> pick(int index) { return downs(index) + std::vector<int>{Enter}; }

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::headless::start();
        settings::restoreDefaults();
        buildMenus(false);
    }

    // Runs the main menu on keys, then enough Escapes to leave every menu.
    static int16_t runMainOn(const std::vector<int>& keys) {
        pushKeyList(keys + std::vector<int>(12, Escape));
        return runMenu(menuOf(MenuId::Main));
    }

    static std::string helpLine() { return platform::headless::rowText(24, 0, 78); }
    // True when the text stands somewhere on the row.
    static bool rowShows(int row, const std::string& text) {
        return platform::headless::rowText(row).find(text) != std::string::npos;
    }
};

}  // namespace menu::testing
