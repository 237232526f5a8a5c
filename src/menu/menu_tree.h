#pragma once

#include "menu/menu.h"

#include <cstdint>

// The sixteen menus of the program, filled once at start-up.

namespace menu {

enum class MenuId {
    Main,
    BotOptions,
    PlayerOptions,
    WhatAreYou,
    BotSpeed,
    ShootEfficiency,
    ShootingRate,
    ShootingPower,
    ReleaseChances,
    MapSelection,
    Episode,
    NetworkGame,
    ModemGame,
    SerialGame,
    Modem,
    ComPort,
};
inline constexpr int MenuCount = 16;

Menu& menuOf(MenuId id);

// Developer mode adds "Generate Map & Con files" to the main menu, which grows one row.
void buildMenus(bool developerMode);

// Runs the menu again for as long as it ends with a nonzero result; then 0.
int16_t runRepeatedly(Menu& menu);

// The submenu-opening actions: the repeat form, and the form that passes the result on.
template <MenuId Id>
int16_t openSubmenu() {
    return runRepeatedly(menuOf(Id));
}

template <MenuId Id>
int16_t openSubmenuOnce() {
    return runMenu(menuOf(Id));
}

}  // namespace menu
