#pragma once

#include "menu/menu.h"
#include "settings/settings.h"

#include <cstdint>

// The actions of "Bot Options", "Setup 'What are you...?'" and the menus below it.

namespace menu {

// The five difficulty names, in level order, as list entries.
extern const char DifficultyNames[5][settings::EntrySize];

int16_t chooseDifficulty();
int16_t resetToDifficultyLevel();
int16_t setupWeaponPriority();

// The value slider action that edits settings value id; null when no slider edits it.
MenuAction sliderAction(settings::SettingId id);
// The level list action (four difficulty names) that writes settings value id; null when none.
MenuAction levelChoiceAction(settings::SettingId id);

}  // namespace menu
