#pragma once

#include "menu/menu.h"
#include "settings/settings.h"

#include <cstdint>

// What is played: the game type and its setup menu, a user map or a level of an episode.

namespace menu {

inline constexpr int EpisodeCount = 4;
inline constexpr int MaxLevels = 11;

extern const char GameTypeNames[4][settings::EntrySize];
extern const char LevelNames[EpisodeCount][MaxLevels][settings::EntrySize];

int16_t chooseGameType();
int16_t selectUserMap();
// The level list of episode 0 to 3; 1 after a level was picked, 0 after Escape.
MenuAction episodeAction(int episode);

}  // namespace menu
