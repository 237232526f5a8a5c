#pragma once

#include <cstdint>

namespace settings {

// Sets the difficulty to level (0 to 3) and writes the level's numbers into the preset profile.
int16_t applyPreset(int16_t level);
// Writes the level's numbers into the custom profile.
int16_t resetCustomProfile(int16_t level);

}  // namespace settings
