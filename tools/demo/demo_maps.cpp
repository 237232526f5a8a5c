#include "demo_maps.h"

#include "map_builder/map_builder.h"

#include <cstdio>

namespace demo {
namespace {

constexpr int16_t PlayerStart = 1405;
constexpr int16_t Pistol = 21;
constexpr int16_t Shotgun = 28;
constexpr int16_t Chaingun = 22;
constexpr int16_t Trooper = 1680;
constexpr int16_t TrooperCrouching = 1681;
constexpr int16_t Pig = 2000;

// A square room of `size` units with `starts` player starts on a circle round its middle, each
// facing the centre, plus two weapons and `monsters` monsters.
std::string roomMap(int32_t size, int starts, int monsters) {
    map_builder::Map map;
    const int32_t floorZ = 0;
    const int32_t ceilingZ = -16384;
    int16_t room = map_builder::addRoom(map, 0, 0, size, size, floorZ, ceilingZ);
    const int32_t middle = size / 2;
    const int32_t reach = size / 3;
    // Corners and edge middles of the inner square, in turn, with the angles facing the centre
    // (the game counts 2048 to a full turn, 0 east, 512 south).
    struct Place {
        int32_t dx, dy;
        int16_t angle;
    };
    static constexpr Place Places[] = {{-1, -1, 256},  {1, 1, 1280}, {1, -1, 768}, {-1, 1, 1792},
                                       {0, -1, 512},   {0, 1, 1536}, {-1, 0, 0},   {1, 0, 1024}};
    for (int i = 0; i < starts && i < 8; ++i) {
        const Place& place = Places[i];
        map_builder::Sprite start =
            map_builder::sprite(PlayerStart, middle + place.dx * reach, middle + place.dy * reach, floorZ, room);
        start.angle = place.angle;
        map.sprites.push_back(start);
    }
    map.startX = map.sprites.front().x;
    map.startY = map.sprites.front().y;
    map.startZ = floorZ;
    map.startAngle = map.sprites.front().angle;
    map.startSector = room;
    map.sprites.push_back(map_builder::sprite(Shotgun, middle, middle, floorZ, room));
    map.sprites.push_back(map_builder::sprite(Chaingun, middle + reach / 2, middle, floorZ, room));
    map.sprites.push_back(map_builder::sprite(Pistol, middle - reach / 2, middle, floorZ, room));
    static constexpr int16_t Monsters[] = {Trooper, TrooperCrouching, Pig};
    for (int i = 0; i < monsters; ++i) {
        map.sprites.push_back(map_builder::sprite(Monsters[i % 3], middle + (i - 1) * reach / 3,
                                                  middle + reach / 2, floorZ, room));
    }
    return map_builder::encode(map);
}

}  // namespace

std::vector<NamedMap> standardMaps() {
    static constexpr int LevelCounts[] = {8, 11, 11, 11};
    std::vector<NamedMap> maps;
    for (int episode = 1; episode <= 4; ++episode) {
        for (int level = 1; level <= LevelCounts[episode - 1]; ++level) {
            char name[16];
            std::snprintf(name, sizeof name, episode == 4 && level == 1 ? "E%dL%d.map" : "E%dL%d.MAP", episode,
                          level);
            // Rooms grow with the level and hold four to six starts, so no two maps are alike.
            int32_t size = 4096 + 512 * level + 256 * episode;
            maps.push_back({name, roomMap(size, 4 + (episode + level) % 3, 1 + level % 3)});
        }
    }
    return maps;
}

std::vector<NamedMap> userMaps() {
    return {{"ARENA.MAP", roomMap(12288, 8, 3)}, {"TWINS.MAP", roomMap(6144, 2, 0)}};
}

}  // namespace demo
