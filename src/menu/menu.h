#pragma once

#include <cstdint>

// The menu records and the engine that draws and runs them. Every menu of the program is one
// framed box: title, value rows showing settings, items, the key hint, and the help line.

namespace menu {

// Result 0 keeps the menu open, -1 ends the run (the game was launched), anything else closes
// the menu that ran the action.
using MenuAction = int16_t (*)();

inline constexpr int16_t ActionItem = 0;
inline constexpr int16_t ToggleItem = 1;
inline constexpr int16_t NumberForm = 0;
inline constexpr int16_t TextForm = 1;

inline constexpr int MaxValueRows = 20;
inline constexpr int MaxItems = 20;

struct ValueRow {
    const char* label = "";
    int16_t textForm = NumberForm;  // TextForm: the value is a slot number, its text is shown
    int16_t valueIndex = 0;
};

struct MenuItem {
    const char* label = "";
    int16_t kind = ActionItem;
    int16_t valueIndex = 0;  // toggles: the settings value flipped between 0 and 1
    MenuAction action = nullptr;
    const char* help = "";
};

struct Menu {
    const char* title = "";
    ValueRow valueRows[MaxValueRows];
    int16_t selection = 0;  // kept from one opening to the next
    int16_t valueRowCount = 0;
    MenuItem items[MaxItems];
    int16_t itemCount = 0;
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// "Esc Exits ↑↓ Move  ◄─┘ Selects", 30 characters.
extern const char MenuKeyHint[];

// 0 when left with Escape or closed by an action, -1 when an action ended the run.
int16_t runMenu(Menu& menu);
void drawMenu(const Menu& menu, int16_t selected, bool framed);
void drawMenuItem(int16_t x1, int16_t row, const MenuItem& item, bool highlighted);
void drawValueRow(int16_t column, int16_t row, int16_t right, const ValueRow& valueRow);

// The row of the first item: right below the title separator, or below the value rows' one.
int16_t firstItemRow(const Menu& menu);

}  // namespace menu
