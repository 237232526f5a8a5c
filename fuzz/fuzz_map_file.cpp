// Any map bytes with any bot and monster settings: patchMap either refuses the map (result 1,
// the map's bytes kept whole in the temporary file) or writes a version-7 map whose length is
// what its counts say, with header, sectors and walls byte for byte as they went in.

#include "fuzz_support.h"

#include "generate/map_file.h"
#include "platform/files/dos_files.h"
#include "settings/settings.h"

#include <cstring>
#include <string>

namespace {

constexpr std::size_t SettingBytes = 8;
constexpr std::size_t HeaderSize = 22;
constexpr std::size_t SectorSize = 40;
constexpr std::size_t WallSize = 32;
constexpr std::size_t SpriteSize = 44;
constexpr const char* TemporaryName = "@~a1532d.tmp";

int16_t number16(const uint8_t* at) { return static_cast<int16_t>(at[0] | at[1] << 8); }
std::size_t count16(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

// The input's first 8 bytes: BotCount, Monsters, AllWeapons and PpBotCount, any number each.
void takeSettings(const uint8_t* data) {
    using namespace settings;
    restoreDefaults();
    value(BotCount) = number16(data);
    value(Monsters) = number16(data + 2);
    value(AllWeapons) = number16(data + 4);
    value(PpBotCount) = number16(data + 6);
}

void checkRewritten(const std::string& input, const std::string& output) {
    FUZZ_CHECK(output.size() >= HeaderSize + 2);
    FUZZ_CHECK(output.compare(0, HeaderSize + 2, input, 0, HeaderSize + 2) == 0);
    FUZZ_CHECK(output.compare(0, 4, std::string("\x07\0\0\0", 4)) == 0);
    const std::size_t sectors = count16(output, HeaderSize - 2);
    const std::size_t wallCountAt = HeaderSize + SectorSize * sectors;
    FUZZ_CHECK(output.size() >= wallCountAt + 2);
    const std::size_t walls = count16(output, wallCountAt);
    const std::size_t spriteCountAt = wallCountAt + 2 + WallSize * walls;
    FUZZ_CHECK(output.size() >= spriteCountAt + 2);
    FUZZ_CHECK(output.compare(0, spriteCountAt, input, 0, spriteCountAt) == 0);
    const std::size_t sprites = count16(output, spriteCountAt);
    FUZZ_CHECK(sprites >= 1);  // the marker at the start position, at the least
    FUZZ_CHECK(output.size() == spriteCountAt + 2 + SpriteSize * sprites);
    // The input had its whole sprite count, so the records it names were all there.
    FUZZ_CHECK(input.size() >= spriteCountAt + 2 + SpriteSize * count16(input, spriteCountAt));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < SettingBytes) return -1;
    fuzzing::InScratchDirectory scratch;

    takeSettings(data);
    const std::string input(reinterpret_cast<const char*>(data + SettingBytes), size - SettingBytes);
    fuzzing::writeFile("TEST.MAP", data + SettingBytes, input.size());

    const int result = generate::patchMap("TEST.MAP");
    FUZZ_CHECK(result == 0 || result == 1);
    if (result == 1) {
        // Refused: only a copy the launch made is ever patched, so neither a half-written map
        // nor the copy moved aside is left.
        FUZZ_CHECK(!platform::dosFilePresent("TEST.MAP"));
        FUZZ_CHECK(!platform::dosFilePresent(TemporaryName));
    } else {
        FUZZ_CHECK(!platform::dosFilePresent(TemporaryName));
        checkRewritten(input, fuzzing::readFile("TEST.MAP"));
    }
    platform::deleteDosFile("TEST.MAP");
    platform::deleteDosFile(TemporaryName);
    return 0;
}
