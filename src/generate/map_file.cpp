#include "generate/map_file.h"

#include "generate/file_length.h"
#include "generate/map_tables.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_content.h"
#include "platform/signals/temporaries.h"
#include "settings/settings.h"

#include <cstdio>
#include <cstring>

namespace generate {

namespace {

constexpr std::size_t StreamBufferSize = 64 * 1024;
constexpr std::size_t SectorSize = 40;
constexpr std::size_t WallSize = 32;
constexpr std::size_t SpriteSize = 44;
constexpr uint32_t MaxSpriteCount = 0xFFFF;

// Where the fields of a sprite record lie.
enum SpriteField : std::size_t {
    FieldX = 0,
    FieldY = 4,
    FieldZ = 8,
    FieldFlags = 12,
    FieldPicture = 14,
    FieldPalette = 17,
    FieldClipDistance = 18,
    FieldRepeatX = 20,
    FieldRepeatY = 21,
    FieldSector = 24,
    FieldStatus = 26,
    FieldAngle = 28,
    FieldOwner = 30,
    FieldLowTag = 38,
    FieldHighTag = 40,
    FieldExtra = 42,
};

using Record = unsigned char[SpriteSize];

// Map numbers are little-endian whatever the host.
uint32_t readNumber(const unsigned char* bytes, int width) {
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) value |= uint32_t{bytes[i]} << (8 * i);
    return value;
}

void writeNumber(unsigned char* bytes, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

bool inTable(uint32_t picture, const int16_t* table, int count) {
    for (int i = 0; i < count; ++i) {
        if (picture == static_cast<uint32_t>(table[i])) return true;
    }
    return false;
}

// A sprite the program adds: the fields not named here are 0, owner and extra -1.
struct AddedSprite {
    uint32_t flags;
    uint8_t repeatX;
    uint8_t repeatY;
    uint16_t status;
};

constexpr AddedSprite MarkerSprite{0x8000, 1, 1, 0};
constexpr AddedSprite SpotWeaponSprite{0x8000, 20, 20, 1};
constexpr AddedSprite BotSprite{0x101, 42, 36, 1};

struct MapRewrite {
    FILE* input;
    FILE* output;
    uint32_t spritesWritten = 0;
    bool shortRead = false;

    bool read(void* bytes, std::size_t count) {
        if (!shortRead && std::fread(bytes, 1, count, input) != count) shortRead = true;
        return !shortRead;
    }

    void write(const void* bytes, std::size_t count) { std::fwrite(bytes, 1, count, output); }

    // Reads a field of the header and writes it straight back.
    uint32_t passNumber(int width) {
        unsigned char bytes[4] = {};
        if (!read(bytes, static_cast<std::size_t>(width))) return 0;
        write(bytes, static_cast<std::size_t>(width));
        return readNumber(bytes, width);
    }

    void passRecords(uint32_t count, std::size_t size) {
        static unsigned char block[StreamBufferSize];
        std::size_t remaining = count * size;
        while (remaining > 0 && !shortRead) {
            std::size_t step = remaining < sizeof block ? remaining : sizeof block;
            if (read(block, step)) write(block, step);
            remaining -= step;
        }
    }

    void writeSprite(const Record& record) {
        write(record, SpriteSize);
        ++spritesWritten;
    }

    void addSprite(const StartSpot& place, uint32_t picture, const AddedSprite& kind) {
        Record record = {};
        writeNumber(record + FieldX, static_cast<uint32_t>(place.x), 4);
        writeNumber(record + FieldY, static_cast<uint32_t>(place.y), 4);
        writeNumber(record + FieldZ, static_cast<uint32_t>(place.z), 4);
        writeNumber(record + FieldFlags, kind.flags, 2);
        writeNumber(record + FieldPicture, picture, 2);
        record[FieldClipDistance] = 32;
        record[FieldRepeatX] = kind.repeatX;
        record[FieldRepeatY] = kind.repeatY;
        writeNumber(record + FieldSector, static_cast<uint32_t>(place.sector), 2);
        writeNumber(record + FieldStatus, kind.status, 2);
        writeNumber(record + FieldAngle, static_cast<uint32_t>(place.angle), 2);
        writeNumber(record + FieldOwner, 0xFFFF, 2);
        writeNumber(record + FieldExtra, 0xFFFF, 2);
        writeSprite(record);
    }

    void addWeapons(const StartSpot& place, const AddedSprite& kind) {
        for (int16_t picture : WeaponPictures) addSprite(place, static_cast<uint32_t>(picture), kind);
    }
};

bool isChangedToPicture1680(uint32_t picture) {
    return picture == 1681 || picture == 1682 || picture == 1715;
}

// Every sprite of picture 9 is dropped with the monsters, as 9 is a monster picture itself.
bool isMonster(const Record& record) {
    uint32_t picture = readNumber(record + FieldPicture, 2);
    return inTable(picture, MonsterPictures, MonsterPictureCount) ||
           (picture == 9 && inTable(readNumber(record + FieldHighTag, 2), MonsterPictures, MonsterPictureCount));
}

// The fixed picture changes every map gets.
void rewriteSprite(Record& record) {
    if (isChangedToPicture1680(readNumber(record + FieldPicture, 2))) writeNumber(record + FieldPicture, 1680, 2);
    if (readNumber(record + FieldPicture, 2) == 9 && isChangedToPicture1680(readNumber(record + FieldHighTag, 2))) {
        writeNumber(record + FieldHighTag, 1680, 2);
    }
}

StartSpot spotOf(const Record& record) {
    auto field16 = [&](std::size_t at) { return static_cast<int32_t>(static_cast<int16_t>(readNumber(record + at, 2))); };
    auto field32 = [&](std::size_t at) { return static_cast<int32_t>(readNumber(record + at, 4)); };
    return StartSpot{BotPicture, field32(FieldX), field32(FieldY), field32(FieldZ), field16(FieldAngle), field16(FieldSector)};
}

// Copies version, header, sectors and walls; gives the start position. False when the map is
// not of version 7 or ends early.
bool passMapHead(MapRewrite& map, StartSpot& start) {
    if (map.passNumber(4) != 7 || map.shortRead) return false;
    unsigned char header[16];
    if (!map.read(header, sizeof header)) return false;
    map.write(header, sizeof header);
    start = StartSpot{BotPicture,
                      static_cast<int32_t>(readNumber(header, 4)),
                      static_cast<int32_t>(readNumber(header + 4, 4)),
                      static_cast<int32_t>(readNumber(header + 8, 4)),
                      static_cast<int16_t>(readNumber(header + 12, 2)),
                      static_cast<int16_t>(readNumber(header + 14, 2))};
    map.passRecords(map.passNumber(2), SectorSize);
    map.passRecords(map.passNumber(2), WallSize);
    return !map.shortRead;
}

struct Spots {
    StartSpot found[MaxStartSpots];
    int count = 0;
};

// Copies the map's own sprites with the fixed changes, noting the spots. False when the map ends early.
bool passSprites(MapRewrite& map, uint32_t inputSprites, Spots& spots) {
    using namespace settings;
    const bool keepMonsters = value(Monsters) != 0;
    const bool markSpots = value(PpBotCount) == 0;
    for (uint32_t i = 0; i < inputSprites; ++i) {
        Record record;
        if (!map.read(record, SpriteSize)) return false;
        rewriteSprite(record);
        uint32_t picture = readNumber(record + FieldPicture, 2);
        if (readNumber(record + FieldLowTag, 2) != 1 && spots.count < MaxStartSpots &&
            inTable(picture, SpotPictures, SpotPictureCount)) {
            spots.found[spots.count++] = spotOf(record);
            // Without PP-Bots the start spots are shown in palette 5.
            if (markSpots) record[FieldPalette] = 5;
        }
        if (!keepMonsters && isMonster(record)) continue;
        map.writeSprite(record);
    }
    return true;
}

// Bots go to the last spots found first.
void addBots(MapRewrite& map, const Spots& spots, bool allWeapons) {
    int botsPlaced = 0;
    for (int spot = spots.count - 1; spot >= 0; --spot) {
        if (allWeapons) map.addWeapons(spots.found[spot], SpotWeaponSprite);
        if (botsPlaced < settings::value(settings::BotCount)) {
            map.addSprite(spots.found[spot], BotPicture, BotSprite);
            ++botsPlaced;
        }
    }
}

// The whole rewrite from the first byte to the sprite count. False when the map cannot be used.
bool rewriteMap(MapRewrite& map) {
    StartSpot start{};
    if (!passMapHead(map, start)) return false;
    long countPosition = std::ftell(map.output);
    uint32_t inputSprites = map.passNumber(2);
    if (map.shortRead) return false;

    const bool allWeapons = settings::value(settings::AllWeapons) != 0;
    map.addSprite(start, MarkerPicture, MarkerSprite);
    if (allWeapons) map.addWeapons(start, MarkerSprite);
    Spots spots;
    if (!passSprites(map, inputSprites, spots)) return false;
    addBots(map, spots, allWeapons);

    // A count that does not fit its 16 bits would leave the game a broken map.
    if (map.spritesWritten > MaxSpriteCount || countPosition < 0) return false;
    unsigned char count[2];
    writeNumber(count, map.spritesWritten, 2);
    std::fseek(map.output, countPosition, SEEK_SET);
    map.write(count, sizeof count);
    return true;
}

// Copies the whole input in blocks of 512 bytes and the rest. False when the output could not be
// written whole (a full disk): callers that put a backup back must not then throw it away.
bool copyBlocks(FILE* input, FILE* output) {
    std::setvbuf(input, nullptr, _IOFBF, StreamBufferSize);
    std::setvbuf(output, nullptr, _IOFBF, StreamBufferSize);
    long length = fileLength(input);
    char block[512];
    bool written = true;
    for (long blocks = length / 512; blocks > 0; --blocks) {
        std::size_t got = std::fread(block, 1, sizeof block, input);
        written = std::fwrite(block, 1, got, output) == got && written;
        if (got < sizeof block) break;
    }
    std::size_t rest = static_cast<std::size_t>(length % 512);
    std::size_t got = std::fread(block, 1, rest, input);
    return std::fwrite(block, 1, got, output) == got && written;
}

// Byte for byte the same; false when either cannot be read.
bool sameContents(FILE* a, FILE* b) {
    char left[512], right[512];
    for (;;) {
        std::size_t got = std::fread(left, 1, sizeof left, a);
        if (std::fread(right, 1, sizeof right, b) != got || std::memcmp(left, right, got) != 0) return false;
        if (got < sizeof left) return !std::ferror(a) && !std::ferror(b);
    }
}

// The map as it was, from the temporary file; where even that fails the temporary goes, as it
// only ever holds a copy the launch made.
void putMapBack(const char* fileName) {
    if (!platform::renameDosFile(TemporaryMapName, fileName)) platform::deleteDosFile(TemporaryMapName);
}

}  // namespace

int copyFile(const char* source, const char* destination) {
    FILE* input = platform::openDosFile(source, "rb");
    if (input == nullptr) return 0;
    FILE* output = platform::openDosFile(destination, "wb");
    if (output == nullptr) {
        std::fclose(input);
        return 0;
    }
    bool written = copyBlocks(input, output);
    std::fclose(input);
    written = std::fclose(output) == 0 && written;
    return written ? 1 : 0;
}

int putBackFile(const char* backup, const char* destination) {
    FILE* input = platform::openDosFile(backup, "rb");
    if (input == nullptr) return 0;
    // Already back (the launch never got to change it): nothing to write, even on a full disk.
    FILE* current = platform::openDosFile(destination, "rb");
    bool same = current != nullptr && sameContents(input, current);
    // The same bytes may still be on their way to the disk: the backup may go only once they are there.
    bool durable = current != nullptr && platform::closeDurably(current);
    if (same) {
        std::fclose(input);
        return durable ? 1 : 0;
    }
    std::rewind(input);
    platform::DosReplacement replacement = platform::beginDosReplacement(destination);
    bool written = replacement.file != nullptr && copyBlocks(input, replacement.file);
    std::fclose(input);
    return platform::finishDosReplacement(replacement, written) ? 1 : 0;
}

int patchMap(const char* fileName) {
    platform::deleteDosFile(TemporaryMapName);
    // A map that cannot be moved aside cannot be made anew: the file being made is to blame.
    if (!platform::renameDosFile(fileName, TemporaryMapName)) return platform::dosFilePresent(fileName) ? -1 : 1;
    // Only a copy the launch made is ever patched, so a signal may take the temporary with it.
    platform::RegisteredTemporary registered(platform::dosPath(TemporaryMapName).c_str());
    FILE* input = platform::openDosFile(TemporaryMapName, "rb");
    if (input == nullptr) {
        platform::deleteDosFile(TemporaryMapName);
        return 1;
    }
    FILE* output = platform::openDosFile(fileName, "wb");
    if (output == nullptr) {
        std::fclose(input);
        putMapBack(fileName);
        return -1;
    }
    std::setvbuf(input, nullptr, _IOFBF, StreamBufferSize);
    std::setvbuf(output, nullptr, _IOFBF, StreamBufferSize);

    MapRewrite map{input, output};
    bool rewritten = rewriteMap(map);
    bool written = !std::ferror(output);
    std::fclose(input);
    written = std::fclose(output) == 0 && written;
    if (!rewritten) {
        // Not a map we can read: no half-written file, and no copy of it left either.
        platform::deleteDosFile(fileName);
        platform::deleteDosFile(TemporaryMapName);
        return 1;
    }
    if (!written) {
        // A full disk: no half-written map.
        platform::deleteDosFile(fileName);
        putMapBack(fileName);
        return -1;
    }
    platform::deleteDosFile(TemporaryMapName);
    return 0;
}

int prepareMapFile() {
    const char* chosen = settings::slotOf(settings::MapNameSlot);
    platform::deleteDosFile("KOR-BOT.MAP");
    if (copyFile(chosen, "KOR-BOT.MAP") != 1) {
        // Either end may have failed: a map that can be read leaves only KOR-BOT.MAP to blame.
        platform::deleteDosFile("KOR-BOT.MAP");
        return platform::dosFilePresent(chosen) ? -1 : 1;
    }
    return patchMap("KOR-BOT.MAP");
}

}  // namespace generate
