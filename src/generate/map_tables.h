#pragma once

#include <cstdint>

// The records and picture numbers that map preparation works with.

namespace generate {

// A place where a bot may be put.
struct StartSpot {
    int32_t picture;  // the bot's picture
    int32_t x;
    int32_t y;
    int32_t z;
    int32_t angle;
    int32_t sector;
};

inline constexpr int MaxStartSpots = 16;
inline constexpr int32_t BotPicture = 3586;
inline constexpr int32_t MarkerPicture = 105;

// Sprites of these pictures mark the places where players may start.
inline constexpr int SpotPictureCount = 5;
extern const int16_t SpotPictures[SpotPictureCount];

inline constexpr int MonsterPictureCount = 45;
extern const int16_t MonsterPictures[MonsterPictureCount];

inline constexpr int WeaponPictureCount = 11;
extern const int16_t WeaponPictures[WeaponPictureCount];

}  // namespace generate
