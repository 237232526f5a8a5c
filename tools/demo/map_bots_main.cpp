// korbot-mapbots MAPFILE: lists the KOR-Bots that the setup program placed in a map.

#include "map_builder/map_builder.h"

#include <cstdio>
#include <fstream>
#include <iterator>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: korbot-mapbots MAPFILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    map_builder::Map map;
    if (!in.is_open() || !map_builder::decode(bytes, map)) {
        std::fprintf(stderr, "korbot-mapbots: %s is not a readable map\n", argv[1]);
        return 1;
    }
    constexpr int16_t BotPicture = 3586;
    int bots = 0;
    for (const map_builder::Sprite& sprite : map.sprites) bots += sprite.picture == BotPicture ? 1 : 0;
    std::printf("%s: version %d, %zu sprites, %d bots\n", argv[1], map.version, map.sprites.size(), bots);
    for (const map_builder::Sprite& sprite : map.sprites) {
        if (sprite.picture != BotPicture) continue;
        std::printf("  bot at x %d, y %d, z %d, angle %d, sector %d\n", sprite.x, sprite.y, sprite.z, sprite.angle,
                    sprite.sector);
    }
    return 0;
}
