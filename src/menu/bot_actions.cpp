/*
 * Supplies the menu actions that set up the bots: number sliders, level choices, the overall
 * difficulty, a profile reset and the weapon order. Sliders and level choices are table rows, and
 * the menu gets a row's function by asking sliderAction or levelChoiceAction for its setting. The
 * actions open a dialog, store the outcome in the shared settings and return 0.
 */
#include "menu/bot_actions.h"

#include "common/text.h"
#include "menu/action_table.h"
#include "menu/menu_tree.h"
#include "screen/dialogs.h"
#include "settings/presets.h"

namespace menu {

using namespace settings;

// The position is the level number: 0 to 3 are handed on as presets, and 4 opens the custom menu.
// Lists that pass a count of 4 leave the last name out, so it must stay last.
const char DifficultyNames[5][EntrySize] = {"Piece a cake", "Let's rock", "Come get some", "Damn... I'm good",
                                             "What are you...?"};

namespace {

constexpr int16_t SliderBarWidth = 40;
// Must equal the position of "What are you...?" in DifficultyNames, since chooseDifficulty
// compares it with the chosen row.
constexpr int16_t CustomDifficulty = 4;

// The coordinates have defaults, so a row gives its own only when its box differs, as RespawnTime
// does with 12, 10, 68, 16.
struct SliderAction {
    SettingId value;
    const char* title;
    int16_t minimum, maximum, step;
    int16_t x1 = 10, y1 = 10, x2 = 70, y2 = 16;
};

// The table is a template argument by reference, so it needs static storage. A setting should have
// one row, because the lookup stops at the first match.
constexpr SliderAction SliderActions[] = {
    {BotCount, "Number of KOR-Bot's", 1, 15, 1},
    {PpBotCount, "Number of PP-Bot's", 0, 7, 1},
    {RespawnTime, "Set the KOR-Bot respawntime in seconds", 0, 300, 5, 12, 10, 68, 16},
    {CustomMaxHealth, "Maximum Health", 10, 4000, 15},
    {CustomSteroidUsage, "Steroid usage (0=NEVER, 255=ALWAYS)", 0, 255, 1},
    {CustomSwimSpeed, "Swimming Speed", 10, 700, 10},
    {CustomFlySpeed, "Flying Speed", 10, 700, 10},
    {CustomWalkSpeed, "Walking Speed", 10, 700, 10},
    {CustomDodgeSwimSpeed, "Dodging speed in the water", 10, 700, 10},
    {CustomDodgeFlySpeed, "Dodging speed in the air", 1, 700, 10},
    {CustomDodgeWalkSpeed, "Dodging speed on the ground", 10, 700, 10},
    {CustomPistolRelease, "Pistol weapon release chance (0=never release)", 0, 100, 1},
    {CustomShotgunRelease, "Shotgun weapon release chance (0=never release)", 0, 100, 1},
    {CustomChaingunRelease, "Chaingun weapon release chance (0=never release)", 0, 100, 1},
    {CustomRpgRelease, "RPG weapon release chance (0=never release)", 0, 100, 1},
    {CustomShrinkerRelease, "Shrinker weapon release chance (0=never release)", 0, 100, 1},
    {CustomExpanderRelease, "Expander weapon release chance (0=never release)", 0, 255, 1},
};

struct LevelChoiceAction {
    SettingId value;
    const char* title;
    int16_t x1 = 20, y1 = 8, x2 = 58, y2 = 17;
};

constexpr LevelChoiceAction LevelChoiceActions[] = {
    {CustomMonsterDifficulty, "Choose Monster Difficulty", 23, 8, 55, 17},
    {CustomPistolRate, "Setup Bot's pistol firering rate"},
    {CustomShotgunRate, "Setup Bot's shotgun firering rate"},
    {CustomChaingunRate, "Setup Bot's chaingun firering rate"},
    {CustomRpgRate, "Setup Bot's RPG firering rate"},
    {CustomShrinkerRate, "Setup Bot's Shrinker firering rate"},
    {CustomExpanderRate, "Setup Bot's Expander firering rate"},
    {CustomKickPower, "Setup Bot's Kick firering power"},
    {CustomPistolPower, "Setup Bot's Pistol firering power"},
    {CustomShotgunPower, "Setup Bot's Shotgun firering power"},
    {CustomChaingunPower, "Setup Bot's Chaingun firering power"},
    {CustomRpgPower, "Setup Bot's RPG firering power"},
    {CustomShrinkerPower, "Setup Bot's Shrinker firering power"},
    {CustomExpanderPower, "Setup Bot's Freezer firering power"},
};

int16_t runSlider(const SliderAction& a) {
    // A reference into the shared settings: the dialog starts from the stored number, and whatever
    // it returns replaces that number at once, with no check for a cancelled dialog here.
    int16_t& value = theSettings.values[a.value];
    value = screen::SliderDialog(a.x1, a.y1, a.x2, a.y2, SliderBarWidth, a.title, value, a.minimum, a.maximum,
                                 a.step);
    return 0;
}

int16_t runLevelChoice(const LevelChoiceAction& a) {
    // Only the first four names are offered, so the stored level is 0 to 3: picking "Come get
    // some" stores 2. A result of -1 keeps the old level.
    int16_t index = screen::ChoiceList(a.x1, a.y1, a.x2, a.y2, a.title, DifficultyNames, 4);
    if (index != -1) theSettings.values[a.value] = index;
    return 0;
}

// Function i runs row i of its table, and actionForValue relies on that match. The arrays are
// built from the tables, so a new row gets its function without further work.
constexpr auto SliderFunctions = actionsForRows<SliderActions, runSlider>();
constexpr auto LevelChoiceFunctions = actionsForRows<LevelChoiceActions, runLevelChoice>();

}  // namespace

MenuAction sliderAction(SettingId id) { return actionForValue(SliderActions, SliderFunctions, id); }

// Each lookup searches its own table only: BotCount gives null here, as its row is among the
// sliders.
MenuAction levelChoiceAction(SettingId id) { return actionForValue(LevelChoiceActions, LevelChoiceFunctions, id); }

int16_t chooseDifficulty() {
    int16_t index = screen::ChoiceList(24, 7, 56, 17, "Choose difficulty", DifficultyNames, 5);
    if (index == CustomDifficulty) {
        // The loop body is empty because the work is in the condition: the custom menu opens again
        // until it returns 0, and only then is the difficulty stored.
        while (runMenu(menuOf(MenuId::WhatAreYou)) != 0) {
        }
        // No preset is applied on this path, so none overwrites the values just set in the custom
        // menu.
        value(Difficulty) = CustomDifficulty;
    } else if (index != -1) {
        applyPreset(index);
    }
    return 0;
}

int16_t resetToDifficultyLevel() {
    int16_t index = screen::ChoiceList(20, 8, 58, 17, "Choose level to reset to", DifficultyNames, 4);
    // The chosen level is passed to the custom profile only; Difficulty is not assigned here.
    if (index != -1) resetCustomProfile(index);
    return 0;
}

// The editor works on the list of weapon names, and the loops then translate that order into
// numbers for the settings.
int16_t setupWeaponPriority() {
    screen::PriorityEditor(21, 7, 59, 17, "Setup Weapon Priority", WeaponPriorityList, WeaponCount,
                           "Esc Exits \x18\x19 Move  1-5 Set Priority");
    for (int row = 0; row < WeaponCount; ++row) {
        for (int weapon = 0; weapon < WeaponCount; ++weapon) {
            // Weapons are numbered from 1 by their place in WeaponNames: if the first row names
            // WeaponNames[2], PriorityWeapon1 becomes 3. A row that matches no name keeps its old
            // number.
            if (common::sameText(WeaponPriorityList[row], WeaponNames[weapon]) == 1) {
                // Adding the row to PriorityWeapon1 needs the priority settings to have
                // consecutive ids, in row order.
                theSettings.values[PriorityWeapon1 + row] = static_cast<int16_t>(weapon + 1);
            }
        }
    }
    return 0;
}

}  // namespace menu
