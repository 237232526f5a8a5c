/*
 * Tests the rewriting of a map, the plain file copy and the preparation of KOR-BOT.MAP on small
 * maps built in memory. A test encodes a map into the scratch directory, runs the function there
 * under a bare file name, decodes what is left and compares it with a list of sprites built by the
 * helpers. That list has a fixed order: the marker, weapons at the start, the map's own sprites,
 * then what is added at the spots from the last to the first. The failure tests check which files
 * remain as well as the result.
 */
#include "generate/map_file.h"
#include "map_builder/map_builder.h"
#include "settings/settings.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using map_builder::Map;
using map_builder::Sprite;
using settings::value;
using testing_support::ScratchDirectory;

// A map whose sectors and walls use every byte value somewhere, so that a field copied
// wrongly shows.
Map roomsMap() {
    Map map;
    // Too large for 16 bits, so a start coordinate cut to a short would come out different.
    map.startX = -70000;
    map.startY = 123456;
    map.startZ = -4096;
    map.startAngle = 1536;
    map.startSector = 1;
    map_builder::addRoom(map, -1024, -1024, 1024, 1024, 0, -16384);
    map_builder::addRoom(map, 1024, -512, 4096, 512, 2048, -8192);
    map.sectors[1].ceilingShade = -8;
    map.sectors[1].floorPalette = 0xFF;
    map.sectors[1].lowTag = -2;
    map.sectors[1].visibility = 0x80;
    map.walls[5].overPicture = 0x7FFF;
    map.walls[6].panX = 0xFE;
    map.walls[7].highTag = -32768;
    return map;
}

// The values shared by all sprites that patching adds. Fields not set here or by the callers keep
// the defaults of Sprite, and the comparison covers them too.
Sprite addedSprite(int16_t picture, int32_t x, int32_t y, int32_t z, int16_t angle, int16_t sector) {
    Sprite s;
    s.picture = picture;
    s.x = x;
    s.y = y;
    s.z = z;
    s.angle = angle;
    s.sector = sector;
    s.clipDistance = 32;
    s.owner = -1;
    s.extra = -1;
    return s;
}

// Used both for the marker and for the weapons at the player's start, which differ only in their
// picture.
Sprite startSprite(const Map& map, int16_t picture) {
    Sprite s = addedSprite(picture, map.startX, map.startY, map.startZ, map.startAngle, map.startSector);
    s.flags = 0x8000;
    s.repeatX = 1;
    s.repeatY = 1;
    return s;
}

// Takes only place, angle and sector from the spot; its palette, shade and tags must not be
// carried over.
Sprite spotWeapon(const Sprite& spot, int16_t picture) {
    Sprite s = addedSprite(picture, spot.x, spot.y, spot.z, spot.angle, spot.sector);
    s.flags = 0x8000;
    s.repeatX = 20;
    s.repeatY = 20;
    s.status = 1;
    return s;
}

Sprite bot(const Sprite& spot) {
    Sprite s = addedSprite(3586, spot.x, spot.y, spot.z, spot.angle, spot.sector);
    s.flags = 0x101;
    s.repeatX = 42;
    s.repeatY = 36;
    s.status = 1;
    return s;
}

// Palette, shade and high tag are set to unusual values so that a bot or weapon that wrongly
// inherits them fails the comparison. The position follows from x: 100 gives y 200, z -100 and
// angle 100.
Sprite spot(int16_t picture, int32_t x, int16_t lowTag = 0) {
    Sprite s = map_builder::sprite(picture, x, 2 * x, -x, 1);
    s.angle = static_cast<int16_t>(x % 2048);
    s.lowTag = lowTag;
    s.palette = 3;
    s.shade = -5;
    s.highTag = 77;
    return s;
}

Sprite withPalette(Sprite s, uint8_t palette) {
    s.palette = palette;
    return s;
}

// Kept apart from the table in map_tables.cpp, so a change made there alone shows up as a failure.
// The order counts, because sprites are compared by position.
const int16_t WeaponPictures[] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 32, 47};

class PatchMap : public ::testing::Test {
protected:
    // A plain starting point: one bot, monsters kept, no extra weapons, and a PpBotCount above
    // zero so that spots keep their palette. A test then changes the settings it is about.
    void SetUp() override {
        settings::restoreDefaults();
        value(settings::BotCount) = 1;
        value(settings::Monsters) = 1;
        value(settings::AllWeapons) = 0;
        value(settings::PpBotCount) = 1;
    }
    void TearDown() override { settings::restoreDefaults(); }

    // Patches the map as KOR-BOT.MAP and reads the result back.
    Map patched(const Map& map) {
        directory.write("KOR-BOT.MAP", map_builder::encode(map));
        EXPECT_EQ(generate::patchMap("KOR-BOT.MAP"), 0);
        EXPECT_FALSE(directory.exists("@~A1532D.TMP"));
        Map result;
        EXPECT_TRUE(map_builder::decode(directory.read("KOR-BOT.MAP"), result));
        return result;
    }

    // Compares in file order. The sizes are asserted first, since the loop indexes both lists by
    // the expected length.
    void expectSprites(const Map& map, const std::vector<Sprite>& expected) {
        Map result = patched(map);
        ASSERT_EQ(result.sprites.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_TRUE(result.sprites[i] == expected[i])
                << "sprite " << i << ": picture " << result.sprites[i].picture << " instead of " << expected[i].picture;
        }
    }

    // A refused map leaves no map file and its bytes in the temporary file.
    void expectRefused(const std::string& bytes, const char* why) {
        directory.write("KOR-BOT.MAP", bytes);
        EXPECT_EQ(generate::patchMap("KOR-BOT.MAP"), 1) << why;
        // Neither half a map nor the temporary copy stays.
        EXPECT_FALSE(directory.exists("KOR-BOT.MAP")) << why;
        EXPECT_FALSE(directory.exists("@~A1532D.TMP")) << why;
    }

    // The test framework makes a new fixture for each test, so no file is carried from one test to
    // the next.
    ScratchDirectory directory;
};

// Spots are recorded in file order and handed out from the end. With spots at 100 and 300, one bot
// stands at 300 and two stand at 300 and then 100; of five bots only two find a place and the
// others are left out.
TEST_F(PatchMap, BotsGoToTheLastSpotsFoundFirst) {
    Map map = roomsMap();
    Sprite first = spot(1405, 100);
    Sprite chair = map_builder::sprite(100, 5, 6);
    Sprite second = spot(1405, 300);
    map.sprites = {first, chair, second};
    struct Case {
        int16_t bots;
        std::vector<Sprite> expected;
    };
    const Case cases[] = {
        {1, {startSprite(map, 105), first, chair, second, bot(second)}},
        {2, {startSprite(map, 105), first, chair, second, bot(second), bot(first)}},
        {5, {startSprite(map, 105), first, chair, second, bot(second), bot(first)}},
        {0, {startSprite(map, 105), first, chair, second}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bots);
        value(settings::BotCount) = c.bots;
        expectSprites(map, c.expected);
    }
}

// Low tag 1 rules out the first sprite and 1406 is not a spot picture, so four spots remain for
// the 15 bots. Low tags 2 and -1 do not matter. The bots come out at 50, 40, 30 and 20.
TEST_F(PatchMap, EverySpotPictureCountsUnlessItsLowTagIsOne) {
    Map map = roomsMap();
    Sprite taken = spot(1405, 10, 1);
    map.sprites = {taken, spot(1420, 20, 2), spot(1425, 30), spot(1491, 40, -1), spot(1780, 50), spot(1406, 60)};
    value(settings::BotCount) = 15;
    expectSprites(map, {startSprite(map, 105), taken, map.sprites[1], map.sprites[2], map.sprites[3], map.sprites[4],
                        map.sprites[5], bot(map.sprites[4]), bot(map.sprites[3]), bot(map.sprites[2]),
                        bot(map.sprites[1])});
}

TEST_F(PatchMap, WithoutPpBotsOnlyTheSixteenRecordedSpotsTurnPaletteFive) {
    Map map = roomsMap();
    for (int i = 0; i < 20; ++i) map.sprites.push_back(spot(1405, 100 * (i + 1)));
    // Lands among the first sixteen sprites, so it would take a place in the record if its low tag
    // were ignored.
    map.sprites.insert(map.sprites.begin() + 3, spot(1405, 7, 1));  // never a spot, keeps its palette
    value(settings::BotCount) = 3;
    struct Case {
        int16_t ppBots;
        uint8_t spotPalette;
    };
    // Only a count of zero recolours the spots; one and seven both leave palette 3.
    for (const Case c : {Case{0, 5}, Case{1, 3}, Case{7, 3}}) {
        SCOPED_TRACE(c.ppBots);
        value(settings::PpBotCount) = c.ppBots;
        std::vector<Sprite> expected = {startSprite(map, 105)};
        std::vector<Sprite> spots;
        for (const Sprite& s : map.sprites) {
            // Follows the recording rule: file order, low tag other than 1, and a stop at sixteen.
            // Of the twenty usable spots the last four are not recorded, so they keep their
            // palette and get no bot.
            bool recorded = s.lowTag != 1 && spots.size() < 16;
            if (recorded) spots.push_back(s);
            expected.push_back(recorded ? withPalette(s, c.spotPalette) : s);
        }
        ASSERT_EQ(spots.size(), 16u);
        // The three bots take recorded spots 15, 14 and 13, not the last spots of the map.
        for (int i = 15; i > 12; --i) expected.push_back(bot(spots[i]));
        expectSprites(map, expected);
    }
}

// Weapons at the start come between the marker and the map's own sprites. At a spot the eleven
// weapons come before its bot, and a spot left without a bot still gets its weapons.
TEST_F(PatchMap, AllWeaponsAddElevenAtTheStartAndAtEverySpot) {
    Map map = roomsMap();
    map.sprites = {spot(1405, 100), spot(1420, 200), map_builder::sprite(4, 1, 1), spot(1780, 300)};
    value(settings::AllWeapons) = 1;
    value(settings::BotCount) = 2;
    std::vector<Sprite> expected = {startSprite(map, 105)};
    for (int16_t picture : WeaponPictures) expected.push_back(startSprite(map, picture));
    expected.insert(expected.end(), map.sprites.begin(), map.sprites.end());
    for (const Sprite* s : {&map.sprites[3], &map.sprites[1], &map.sprites[0]}) {
        for (int16_t picture : WeaponPictures) expected.push_back(spotWeapon(*s, picture));
        // Two bots fill the spots at 300 and 200; the one at 100 gets weapons alone.
        if (s != &map.sprites[0]) expected.push_back(bot(*s));
    }
    ASSERT_EQ(expected.size(), 1u + 11u + 4u + 33u + 2u);
    expectSprites(map, expected);
}

// With monsters on, pictures 1681, 1682 and 1715 become 1680, and so does a high tag of 1681 or
// 1715 on picture 9. With monsters off, a sprite is dropped by its picture alone, so picture 9
// goes whatever its tag, while picture 100 stays even with high tag 1715.
TEST_F(PatchMap, MonsterPicturesAreChangedAndDroppedWhenMonstersAreOff) {
    Map map = roomsMap();
    auto withHighTag = [](Sprite s, int16_t highTag) {
        s.highTag = highTag;
        return s;
    };
    Sprite pig = map_builder::sprite(1681, 10, 10);
    Sprite trooper = map_builder::sprite(1682, 20, 20);
    Sprite boss = map_builder::sprite(1715, 30, 30);
    Sprite already = map_builder::sprite(1680, 40, 40);
    Sprite respawn = withHighTag(map_builder::sprite(9, 50, 50), 1715);
    Sprite respawnOther = withHighTag(map_builder::sprite(9, 60, 60), 1681);
    Sprite respawnPlain = withHighTag(map_builder::sprite(9, 70, 70), 5);
    Sprite tagged = withHighTag(map_builder::sprite(100, 80, 80), 1715);  // only picture 9 has its tag changed
    Sprite octabrain = map_builder::sprite(1820, 90, 90);
    // The last entry of MonsterPictures: a search that stops one short would keep it when monsters
    // are off.
    Sprite lastMonster = map_builder::sprite(4800, 91, 91);
    Sprite chair = map_builder::sprite(101, 95, 95);
    map.sprites = {pig, trooper, boss, already, respawn, respawnOther, respawnPlain, tagged, octabrain, lastMonster, chair};

    auto as1680 = [](Sprite s) {
        s.picture = 1680;
        return s;
    };
    value(settings::Monsters) = 1;
    expectSprites(map, {startSprite(map, 105), as1680(pig), as1680(trooper), as1680(boss), already,
                        withHighTag(respawn, 1680), withHighTag(respawnOther, 1680), respawnPlain, tagged, octabrain,
                        lastMonster, chair});
    value(settings::Monsters) = 0;
    expectSprites(map, {startSprite(map, 105), tagged, chair});
}

TEST_F(PatchMap, SectorsAndWallsComeOutByteForByte) {
    Map map = roomsMap();
    map.sprites = {spot(1405, 100)};
    std::string input = map_builder::encode(map);
    std::size_t prefix = map_builder::spriteCountOffset(map.sectors.size(), map.walls.size());
    // Bytes after the last sprite record are not part of the map.
    directory.write("KOR-BOT.MAP", input + "trailing bytes");
    ASSERT_EQ(generate::patchMap("KOR-BOT.MAP"), 0);
    std::string output = directory.read("KOR-BOT.MAP");
    EXPECT_EQ(output.substr(0, prefix), input.substr(0, prefix));
    // Three sprites are the marker, the spot and its bot. The exact size also shows that the
    // trailing bytes were dropped.
    EXPECT_EQ(output.size(), prefix + 2 + 3 * map_builder::SpriteSize);
}

// Read as a signed 16-bit number, 32770 sectors would be -32766 and 40000 walls would be -25536.
TEST_F(PatchMap, CountsAboveInt16AreUnsigned) {
    Map map;
    for (int i = 0; i < 32770; ++i) {
        map_builder::Sector sector;
        // Numbers the sectors so that a shifted or lost record shows at the end. Past 32767 the
        // tag wraps, and the check below wraps in the same way.
        sector.lowTag = static_cast<int16_t>(i);
        map.sectors.push_back(sector);
    }
    map.walls.resize(40000);
    map.walls.back().x = 99;
    // Picture 100 is neither spot nor monster, so nothing is dropped and only the marker is added,
    // giving 40001.
    map.sprites.assign(40000, map_builder::sprite(100, 1, 2));
    Map result = patched(map);
    ASSERT_EQ(result.sectors.size(), map.sectors.size());
    EXPECT_EQ(result.sectors.back().lowTag, static_cast<int16_t>(32769));
    ASSERT_EQ(result.walls.size(), map.walls.size());
    EXPECT_EQ(result.walls.back().x, 99);
    EXPECT_EQ(result.sprites.size(), 40001u);
}

TEST_F(PatchMap, MapsThatCannotBeRewrittenAreRefused) {
    Map map = roomsMap();
    map.sprites = {spot(1405, 100), spot(1405, 200), spot(1405, 300)};
    const std::string whole = map_builder::encode(map);
    const std::size_t countAt = map_builder::spriteCountOffset(map.sectors.size(), map.walls.size());
    Map version6 = map;
    version6.version = 6;
    Map version8 = map;
    version8.version = 8;
    expectRefused(map_builder::encode(version6), "version 6");
    expectRefused(map_builder::encode(version8), "version 8");
    expectRefused("", "empty file");
    expectRefused(whole.substr(0, 3), "inside the version");
    expectRefused(whole.substr(0, 21), "inside the header");
    // The header takes 22 bytes and a sector 40, so the cut falls seven bytes into the second
    // sector.
    expectRefused(whole.substr(0, 22 + 40 + 7), "inside the sectors");
    expectRefused(whole.substr(0, countAt - 1), "inside the walls");
    // Leaves one of the two bytes of the count.
    expectRefused(whole.substr(0, countAt + 1), "inside the sprite count");
    expectRefused(whole.substr(0, whole.size() - 1), "one byte short of the last sprite");
    // The file ends exactly between two records, so only the count of three tells that a sprite is
    // missing.
    expectRefused(whole.substr(0, whole.size() - map_builder::SpriteSize), "one sprite short");
}

// 65534 sprites and the marker make 65535, the largest count that two bytes hold. One sprite more
// makes 65536, which would be stored as 0.
TEST_F(PatchMap, ASpriteCountBeyondSixteenBitsIsRefused) {
    Map map;
    map.sprites.assign(65534, map_builder::sprite(100, 1, 2));
    Map result = patched(map);
    EXPECT_EQ(result.sprites.size(), 65535u);

    map.sprites.push_back(map_builder::sprite(100, 3, 4));
    expectRefused(map_builder::encode(map), "65535 sprites and the marker");
}

TEST_F(PatchMap, AMissingMapIsUnreadable) {
    EXPECT_EQ(generate::patchMap("E1L1.MAP"), 1);
    EXPECT_FALSE(directory.exists("E1L1.MAP"));
}

// Once the map is renamed away, its new file cannot be made: no file descriptor is left for it.
TEST_F(PatchMap, AMapThatCannotBeCreatedAgainIsPutBackAsItWas) {
    Map map = roomsMap();
    map.sprites = {spot(1405, 100)};
    const std::string bytes = map_builder::encode(map);
    directory.write("kor-bot.map", bytes);
    // The descriptor limit is lowered in a child process, so the test program itself keeps its
    // descriptors. The child shares the current directory, and the parent examines the files it
    // leaves.
    pid_t child = fork();
    if (child == 0) {
        // dup returns the lowest free descriptor. If that is 3, the limit becomes 4 and just one
        // more file can be open at a time: enough to read the temporary file, but not to create
        // the new map beside it.
        int lowestFree = dup(0);
        close(lowestFree);
        rlimit limit{static_cast<rlim_t>(lowestFree + 1), static_cast<rlim_t>(lowestFree + 1)};
        // _exit leaves at once, without destructors, so the child cannot clean up the scratch
        // directory its parent still needs. Status 2 means the limit could not be set, 1 that
        // patchMap gave another result.
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(2);
        _exit(generate::patchMap("kor-bot.map") == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(directory.read("KOR-BOT.MAP"), bytes);  // the same DOS name, as a new file has it
    EXPECT_FALSE(directory.exists("@~A1532D.TMP"));
}

// The rename to the temporary fails where a folder holds its name: the map being made is to
// blame, not the map read.
TEST_F(PatchMap, AMapThatCannotBeMovedAsideCannotBeMade) {
    // A file cannot be renamed over a folder, and the file inside keeps the folder from being
    // removed like an empty one.
    std::filesystem::create_directory(directory.path() / "@~A1532D.TMP");
    directory.write("@~A1532D.TMP/inside", "keeps the folder");
    const std::string bytes = map_builder::encode(roomsMap());
    directory.write("KOR-BOT.MAP", bytes);
    EXPECT_EQ(generate::patchMap("KOR-BOT.MAP"), -1);
    EXPECT_EQ(directory.read("KOR-BOT.MAP"), bytes);
}

TEST_F(PatchMap, TheMapIsRewrittenInPlaceUnderAnyName) {
    // A leftover temporary file must neither stop the rename nor stay behind afterwards.
    directory.write("@~A1532D.TMP", "left over from an earlier run");
    Map map = roomsMap();
    map.sprites = {spot(1405, 100)};
    directory.write("E2L3.MAP", map_builder::encode(map));
    ASSERT_EQ(generate::patchMap("E2L3.MAP"), 0);
    EXPECT_FALSE(directory.exists("@~A1532D.TMP"));
    Map result;
    ASSERT_TRUE(map_builder::decode(directory.read("E2L3.MAP"), result));
    EXPECT_EQ(result.sprites.size(), 3u);
}

class CopyFile : public ::testing::Test {
protected:
    ScratchDirectory directory;
};

// The lengths lie on and around multiples of 512, with an empty file and a long one. The target
// starts with 3000 bytes, so a copy that did not cut it short would leave old bytes at its end.
TEST_F(CopyFile, CopiesEveryByteWhateverTheLength) {
    for (std::size_t length : {0u, 1u, 511u, 512u, 513u, 1025u, 70000u}) {
        std::string bytes;
        // i * 7 alone repeats every 256 bytes, which would make all blocks of 512 equal. Adding i
        // / 512 sets them apart: byte 0 is 0 and byte 512 is 1, so a repeated or swapped block
        // shows.
        for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<char>(i * 7 + i / 512));
        directory.write("SOURCE.DAT", bytes);
        directory.write("TARGET.DAT", std::string(3000, 'x'));
        EXPECT_EQ(generate::copyFile("SOURCE.DAT", "TARGET.DAT"), 1) << length;
        EXPECT_EQ(directory.read("TARGET.DAT"), bytes) << length;
    }
}

TEST_F(CopyFile, FailsWithoutSourceOrDestination) {
    EXPECT_EQ(generate::copyFile("MISSING.DAT", "TARGET.DAT"), 0);
    EXPECT_FALSE(directory.exists("TARGET.DAT"));

    directory.write("SOURCE.DAT", "abc");
    std::filesystem::create_directory(directory.path() / "FOLDER");
    EXPECT_EQ(generate::copyFile("SOURCE.DAT", "FOLDER"), 0);
    // The folder exists here, so the failure comes from the path in the name and not from a
    // missing folder.
    EXPECT_EQ(generate::copyFile("SOURCE.DAT", "FOLDER/TARGET.DAT"), 0);
    EXPECT_FALSE(directory.exists("FOLDER/TARGET.DAT"));
}

// Takes over the settings and the scratch directory of PatchMap, so one bot is asked for here too.
class PrepareMapFile : public PatchMap {};

TEST_F(PrepareMapFile, CopiesTheChosenMapAndPatchesTheCopy) {
    Map map = roomsMap();
    map.sprites = {spot(1405, 100)};
    const std::string original = map_builder::encode(map);
    directory.write("e1l1.map", original);  // found whatever the case of its name
    directory.write("KOR-BOT.MAP", "stale");
    // Slot 5 holds the name of the chosen map.
    settings::setSlotText(5, "E1L1.MAP");
    ASSERT_EQ(generate::prepareMapFile(), 0);
    EXPECT_EQ(directory.read("e1l1.map"), original);
    EXPECT_FALSE(directory.exists("@~A1532D.TMP"));
    Map result;
    ASSERT_TRUE(map_builder::decode(directory.read("KOR-BOT.MAP"), result));
    EXPECT_EQ(result.sprites.size(), 3u);
}

TEST_F(PrepareMapFile, AMissingMapLeavesNoMapFile) {
    std::filesystem::create_directory(directory.path() / "MAPS");
    directory.write("MAPS/E1L1.MAP", map_builder::encode(roomsMap()));
    // Written once before the loop: the first name shows that an old copy is removed, the later
    // ones that none is made.
    directory.write("KOR-BOT.MAP", "stale");
    // A name with a path is not a file of the current directory.
    for (const char* name : {"E1L2.MAP", "MAPS/E1L1.MAP", ""}) {
        settings::setSlotText(5, name);
        EXPECT_EQ(generate::prepareMapFile(), 1) << name;
        EXPECT_FALSE(directory.exists("KOR-BOT.MAP")) << name;
    }
}

}  // namespace
