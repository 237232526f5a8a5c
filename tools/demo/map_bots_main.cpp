// korbot-mapbots MAPFILE: lists the KOR-Bots that the setup program placed in a map.

#include "common/standard_options.h"
#include "map_builder/map_builder.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* Usage =
    "Usage: korbot-mapbots MAPFILE\n"
    "       korbot-mapbots -h | --help | -V | --version\n"
    "Lists the KOR-Bots placed in MAPFILE, a map in the game's version 7 format.\n";

// The whole file, or false when it cannot be opened or read (a directory among them).
bool readFile(const char* name, std::string& bytes) {
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) return false;
    char buffer[65536];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, count);
    // fread returns 0 at the end of the file and on an error alike, and only ferror tells them
    // apart. On Linux a directory can be opened for reading, and fails at the first read.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

}  // namespace

int main(int argc, char** argv) {
    // A negative status means that no standard option was answered and the program goes on.
    if (int status = common::answerStandardOption(argc, argv, "korbot-mapbots", Usage); status >= 0) return status;
    // A file whose name starts with "-" can still be given as ./-name.
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(Usage, stderr);
        return 2;
    }
    std::string bytes;
    map_builder::Map map;
    constexpr int MapVersion = 7;
    // The order matters: decode needs the bytes, and the version is known only once it has filled
    // the map.
    if (!readFile(argv[1], bytes) || !map_builder::decode(bytes, map) || map.version != MapVersion) {
        std::fprintf(stderr, "korbot-mapbots: %s is not a readable map\n", argv[1]);
        return 1;
    }
    constexpr int16_t BotPicture = 3586;
    int bots = 0;
    // The summary line comes before the bots and holds their number, so the sprites are gone
    // through twice. A map without bots gives "0 bots" and still ends with status 0.
    for (const map_builder::Sprite& sprite : map.sprites) bots += sprite.picture == BotPicture ? 1 : 0;
    std::printf("%s: version %d, %zu sprites, %d bots\n", argv[1], map.version, map.sprites.size(), bots);
    for (const map_builder::Sprite& sprite : map.sprites) {
        if (sprite.picture != BotPicture) continue;
        std::printf("  bot at x %d, y %d, z %d, angle %d, sector %d\n", sprite.x, sprite.y, sprite.z, sprite.angle,
                    sprite.sector);
    }
    return 0;
}
