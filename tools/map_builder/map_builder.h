#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Builds maps in the game's version-7 format from a short description, and reads them back.
// Every field of the three record kinds is here, so that tests can fill them with telling
// values and see them come out again.

namespace map_builder {

struct Sector {  // 40 bytes in the file
    int16_t firstWall = 0;
    int16_t wallCount = 0;
    int32_t ceilingZ = -8192;
    int32_t floorZ = 0;
    int16_t ceilingFlags = 0;
    int16_t floorFlags = 0;
    int16_t ceilingPicture = 0;
    int16_t ceilingSlope = 0;
    int8_t ceilingShade = 0;
    uint8_t ceilingPalette = 0;
    uint8_t ceilingPanX = 0;
    uint8_t ceilingPanY = 0;
    int16_t floorPicture = 0;
    int16_t floorSlope = 0;
    int8_t floorShade = 0;
    uint8_t floorPalette = 0;
    uint8_t floorPanX = 0;
    uint8_t floorPanY = 0;
    uint8_t visibility = 0;
    uint8_t filler = 0;
    int16_t lowTag = 0;
    int16_t highTag = 0;
    int16_t extra = -1;
};

struct Wall {  // 32 bytes in the file
    int32_t x = 0;
    int32_t y = 0;
    int16_t nextPoint = 0;
    int16_t otherWall = -1;
    int16_t otherSector = -1;
    int16_t flags = 0;
    int16_t picture = 0;
    int16_t overPicture = 0;
    int8_t shade = 0;
    uint8_t palette = 0;
    uint8_t repeatX = 8;
    uint8_t repeatY = 8;
    uint8_t panX = 0;
    uint8_t panY = 0;
    int16_t lowTag = 0;
    int16_t highTag = 0;
    int16_t extra = -1;
};

struct Sprite {  // 44 bytes in the file
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    uint16_t flags = 0;
    int16_t picture = 0;
    int8_t shade = 0;
    uint8_t palette = 0;
    uint8_t clipDistance = 32;
    uint8_t filler = 0;
    uint8_t repeatX = 64;
    uint8_t repeatY = 64;
    int8_t offsetX = 0;
    int8_t offsetY = 0;
    int16_t sector = 0;
    int16_t status = 0;
    int16_t angle = 0;
    int16_t owner = -1;
    int16_t velocityX = 0;
    int16_t velocityY = 0;
    int16_t velocityZ = 0;
    int16_t lowTag = 0;
    int16_t highTag = 0;
    int16_t extra = -1;
};

bool operator==(const Sprite& a, const Sprite& b);

struct Map {
    int32_t version = 7;
    int32_t startX = 0;
    int32_t startY = 0;
    int32_t startZ = 0;
    int16_t startAngle = 0;
    int16_t startSector = 0;
    std::vector<Sector> sectors;
    std::vector<Wall> walls;
    std::vector<Sprite> sprites;
};

inline constexpr int HeaderSize = 22;
inline constexpr int SectorSize = 40;
inline constexpr int WallSize = 32;
inline constexpr int SpriteSize = 44;

// Adds a rectangular sector with its four walls, corners (x1, y1) and (x2, y2).
// Returns the new sector's number.
int16_t addRoom(Map& map, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t floorZ, int32_t ceilingZ);

// A sprite of the picture at a place, every other field at its usual value.
Sprite sprite(int16_t picture, int32_t x, int32_t y, int32_t z = 0, int16_t sector = 0);

// The map file's bytes; the counts are written as unsigned 16-bit numbers.
std::string encode(const Map& map);

// Reads the map's fields back. False when the bytes end before the counts say.
bool decode(const std::string& bytes, Map& map);

// Where the sprite count lies in a map file of these counts.
inline std::size_t spriteCountOffset(std::size_t sectorCount, std::size_t wallCount) {
    return HeaderSize + SectorSize * sectorCount + 2 + WallSize * wallCount;
}

}  // namespace map_builder
