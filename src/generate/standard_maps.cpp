/*
 * Builds the level names once, during static initialisation, and hands out pointers into that
 * table, which stay valid until the program ends. The index is not checked.
 */
#include "generate/standard_maps.h"

#include <cstdio>

namespace generate {

namespace {

constexpr int EpisodeCount = 4;
// The sum, 41, must equal StandardMapCount: a larger one would write past the table, a smaller one
// would leave empty names.
constexpr int EpisodeLevelCounts[EpisodeCount] = {8, 11, 11, 11};
constexpr int MapNameSize = 32;  // room for any two numbers, to keep the compiler's format check content

struct StandardMapNames {
    char names[StandardMapCount][MapNameSize];
};

StandardMapNames makeStandardMapNames() {
    StandardMapNames table{};
    int index = 0;
    for (int episode = 0; episode < EpisodeCount; ++episode) {
        for (int level = 0; level < EpisodeLevelCounts[episode]; ++level) {
            std::snprintf(table.names[index++], MapNameSize, "E%dL%d.MAP", episode + 1, level + 1);
        }
    }
    return table;
}

const StandardMapNames StandardMaps = makeStandardMapNames();

}  // namespace

const char* standardMapName(int index) { return StandardMaps.names[index]; }

}  // namespace generate
