/*
 * Checks how the settings record is saved to KOR-BOT.SET and loaded back, down to single byte
 * positions. The tests either save the record and look at the raw bytes, or write crafted bytes
 * and look at the record after loadSettings. The layout is spelled out here a second time, apart
 * from the code under test, so a change of format on one side alone makes the tests fail. The
 * record is one global shared by the whole process, so it goes back to its defaults around each
 * test.
 */
#include "settings/settings_file.h"

#include "settings/settings.h"
#include "support/file_size_limit.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

using namespace settings;
using testing_support::ScratchDirectory;

namespace {

// The magic takes 6 bytes, the 106 values 212 and the eleven texts 227, which makes 445.
constexpr std::size_t FileSize = 445;

// Place of one text in the file and the record slot it belongs to; length is the field's size in
// the file, which can be smaller than the slot's capacity.
struct StoredField {
    int offset;
    int length;
    int slot;
};

// The fields follow one another without gaps: the first starts at 6 + 2 * 106 = 218, the next at
// 218 + 13 = 231, and the last ends at 404 + 41 = 445.
constexpr StoredField StoredFields[] = {
    {218, 13, 5},  {231, 8, 10},  {239, 11, 11}, {250, 20, 12}, {270, 51, 16}, {321, 51, 17},
    {372, 8, 18},  {380, 8, 19},  {388, 8, 20},  {396, 8, 21},  {404, 41, 22},
};

// Value n sits at byte 6 + 2 * n, low byte first. The casts to unsigned char keep a byte such as
// 0xFE from being widened as a negative number and spoiling the other half.
int16_t valueAt(const std::string& file, int index) {
    auto low = static_cast<unsigned char>(file[6 + 2 * index]);
    auto high = static_cast<unsigned char>(file[7 + 2 * index]);
    return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

// Inverse of valueAt. It overwrites two bytes in place, so the string must already reach past 7 +
// 2 * index.
void putValueAt(std::string& file, int index, int16_t value) {
    auto bits = static_cast<uint16_t>(value);
    file[6 + 2 * index] = static_cast<char>(bits & 0xFF);
    file[7 + 2 * index] = static_cast<char>(bits >> 8);
}

// Gives a test a directory of its own and a default record. The scratch member is built before
// SetUp and destroyed after TearDown, so it outlives both resets.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override { restoreDefaults(); }
    void TearDown() override { restoreDefaults(); }

    // The file that the default record saves to.
    std::string defaultFile() {
        // Saves the record as it stands, so changes made before the call end up in the bytes; the
        // reset below then takes them out of the record again.
        saveSettings();
        std::string bytes = scratch.read("KOR-BOT.SET");
        restoreDefaults();
        return bytes;
    }

    ScratchDirectory scratch;
};

TEST_F(SettingsFile, DefaultsSaveToTheExactLayout) {
    std::string file = defaultFile();
    ASSERT_EQ(file.size(), FileSize);
    EXPECT_EQ(file.substr(0, 6), std::string("KOR30\0", 6));
    for (int n = 0; n < SettingCount; ++n) {
        EXPECT_EQ(valueAt(file, n), DefaultSettings.values[n]) << "value " << n;
    }
    value(Reserved74) = -2;  // shows the sign and the byte order
    saveSettings();
    file = scratch.read("KOR-BOT.SET");
    // As 16 bits, -2 is 0xFFFE, so byte 154 holds 0xFE and byte 155 holds 0xFF.
    EXPECT_EQ(static_cast<unsigned char>(file[6 + 2 * 74]), 0xFE);
    EXPECT_EQ(static_cast<unsigned char>(file[7 + 2 * 74]), 0xFF);
    for (const StoredField& field : StoredFields) {
        std::string expected = DefaultSettings.slots[field.slot];
        // Resizing pads a short text with zeros, as the file does: "Default" in an 8-byte field is
        // 7 letters and one zero.
        expected.resize(static_cast<std::size_t>(field.length), '\0');
        EXPECT_EQ(file.substr(static_cast<std::size_t>(field.offset), static_cast<std::size_t>(field.length)), expected)
            << "slot " << field.slot;
    }
}

TEST_F(SettingsFile, SavedAndLoadedAgainGivesTheSameRecord) {
    value(Difficulty) = 4;
    value(BotCount) = 9;
    value(Reserved83) = 12345;
    // The first and last priorities trade places, 4 2 3 1 5 becoming 5 2 3 1 4. It has to stay a
    // permutation, or loading would put the defaults back.
    value(PriorityWeapon1) = 5;
    value(PriorityWeapon5) = 4;
    setSlotText(5, "MYMAP.MAP");
    setSlotText(11, "Duke");
    setSlotText(22, "C:\\DUKE3D");
    saveSettings();
    Settings saved = theSettings;

    restoreDefaults();
    loadSettings();
    EXPECT_EQ(std::memcmp(theSettings.values, saved.values, sizeof saved.values), 0);
    // Only the eleven stored slots are compared, and as strings, because the other slots are not
    // in the file and bytes behind a terminator carry no meaning.
    for (const StoredField& field : StoredFields) EXPECT_STREQ(slotText(field.slot), saved.slots[field.slot]);
    EXPECT_STREQ(WeaponPriorityList[0], "Shrinker");
    EXPECT_STREQ(WeaponPriorityList[4], "RPG");
}

TEST_F(SettingsFile, TextsAsLongAsTheirFieldHaveNoTerminatorAndReadBackWhole) {
    const char* phone = "01234567890123456789";
    setSlotText(12, phone);
    std::string longInit(52, 'I');  // only DUKE3D.CFG can bring one this long
    setSlotText(16, longInit.c_str());
    saveSettings();
    std::string file = scratch.read("KOR-BOT.SET");
    ASSERT_EQ(file.size(), FileSize);
    EXPECT_EQ(file.substr(250, 20), phone);
    // The slot holds 52 characters but the field only 51, so the last one is dropped on saving.
    EXPECT_EQ(file.substr(270, 51), std::string(51, 'I'));

    restoreDefaults();
    loadSettings();
    EXPECT_STREQ(slotText(12), phone);
    EXPECT_STREQ(slotText(16), std::string(51, 'I').c_str());
    // The hangup string starts right behind the full init string, so this shows that neither text
    // ran into the other.
    EXPECT_STREQ(slotText(17), "ATH");
}

TEST_F(SettingsFile, FilesWithoutTheMagicAreIgnored) {
    std::string valid = defaultFile();
    putValueAt(valid, BotCount, 7);
    // The cases are too short for the six magic bytes, or have a wrong sixth byte, the wrong case
    // or a missing digit. "KOR30" fails because its terminating zero belongs to the magic.
    const std::string cases[] = {
        "",
        "K",
        "KOR30",
        std::string("KOR30X") + valid.substr(6),
        std::string("KOR30\x01") + valid.substr(6),
        std::string("kor30\0", 6) + valid.substr(6),
        std::string("KOR3\0\0", 6) + valid.substr(6),
    };
    for (const std::string& file : cases) {
        scratch.write("KOR-BOT.SET", file);
        // The longer files carry 7, so a 3 that survives proves that loading stopped at the magic.
        value(BotCount) = 3;
        loadSettings();
        EXPECT_EQ(value(BotCount), 3) << "file of " << file.size() << " bytes";
    }
    std::filesystem::remove(scratch.path() / "KOR-BOT.SET");
    loadSettings();
    // The loop leaves BotCount at 3, so this comparison of the whole record also needs 3 to be its
    // default.
    EXPECT_EQ(std::memcmp(&theSettings, &DefaultSettings, sizeof theSettings), 0);
}

TEST_F(SettingsFile, MagicOnlyFileChangesNothingButRebuildsThePriorityList) {
    scratch.write("KOR-BOT.SET", std::string("KOR30\0", 6));
    value(BotCount) = 11;
    setSlotText(11, "Nobody");
    // The list is derived from the priority values and is not stored itself, so loading has to
    // replace this text even when the file brings no values.
    std::strcpy(WeaponPriorityList[0], "stale");
    loadSettings();
    EXPECT_EQ(value(BotCount), 11);
    EXPECT_STREQ(slotText(11), "Nobody");
    EXPECT_STREQ(WeaponPriorityList[0], "RPG");
}

TEST_F(SettingsFile, ShortFileKeepsEveryByteItDoesNotReach) {
    std::string file = defaultFile();
    putValueAt(file, BotCount, 7);
    putValueAt(file, Monsters, 0x0133);
    // Ends after the low byte of Monsters.
    scratch.write("KOR-BOT.SET", file.substr(0, 6 + 2 * Monsters + 1));
    // The file ends at 143 bytes, with 0x33 as the low byte of Monsters. The high byte 0x02 stays
    // from the record, which gives 0x0233.
    value(Monsters) = 0x0200;
    value(RespawnMonsters) = 5;
    setSlotText(5, "KEPT.MAP");
    loadSettings();
    EXPECT_EQ(value(BotCount), 7);
    EXPECT_EQ(value(Monsters), 0x0233);
    EXPECT_EQ(value(RespawnMonsters), 5);
    EXPECT_STREQ(slotText(5), "KEPT.MAP");

    // Ends four bytes into the phone field: the rest of the slot stays.
    std::string phone = file;
    phone.replace(250, 4, "5551");
    scratch.write("KOR-BOT.SET", phone.substr(0, 254));
    // The file brings only "5551", which is laid over the first four characters; "56789" stays.
    // The init string lies beyond the end of the file and is not touched.
    setSlotText(12, "123456789");
    setSlotText(16, "ATX");
    loadSettings();
    EXPECT_STREQ(slotText(12), "555156789");
    EXPECT_STREQ(slotText(16), "ATX");
}

TEST_F(SettingsFile, LongFilesAreReadOnlyAsFarAsTheRecord) {
    std::string file = defaultFile();
    putValueAt(file, BotCount, 8);
    // One byte too many, then 10 MiB. The game path is the last field, so it would be the first to
    // show bytes read past the record.
    for (std::size_t extra : {std::size_t{1}, std::size_t{10} << 20}) {
        scratch.write("KOR-BOT.SET", file + std::string(extra, '\x7F'));
        restoreDefaults();
        loadSettings();
        EXPECT_EQ(value(BotCount), 8);
        EXPECT_STREQ(slotText(22), ".");
    }
}

TEST_F(SettingsFile, OutOfRangeValuesGetTheirDefaultsAndNothingElseChanges) {
    // One value is changed per case: stored goes into the file, loaded is what the record must
    // hold afterwards.
    struct Case {
        int id;
        int16_t stored;
        int16_t loaded;
    };
    const Case cases[] = {
        {MapNameSlot, 3, 5},          {MapNameSlot, 500, 5},       {SocketSlot, 11, 10},
        {PlayerNameSlot, -1, 11},     {PhoneSlot, 0, 12},          {InitStringSlot, 17, 16},
        {HangupStringSlot, 23, 17},   {ComPortSlot, 19, 18},       {IrqSlot, 0, 19},
        {UartSlot, 22, 20},           {PortSpeedSlot, 6, 21},      {GamePathSlot, 32767, 22},
        {Difficulty, 5, 2},           {Difficulty, -1, 2},         {Difficulty, 4, 4},
        {Difficulty, 0, 0},           {GameType, 5, 6},            {GameType, 10, 6},
        {GameType, 9, 9},             {ConnectType, 12, 13},       {ConnectType, 16, 13},
        {ConnectType, 15, 15},        {CustomKickPower, 4, 1},     {CustomKickRate, -1, 1},
        {CustomPistolPower, 3, 3},    {CustomExpanderRate, 200, 1}, {PresetShotgunRate, 4, 2},
        {PresetRpgPower, 0, 0},       {PresetExpanderPower, -32768, 2},
        {CustomMonsterDifficulty, 4, 1}, {PresetMonsterDifficulty, 7, 2},
        // Reserved values and plain numbers travel as they are.
        {Reserved74, -7, -7},         {Reserved76, 32767, 32767},  {Reserved83, 2, 2},
        {AllItems, 2, 2},             {BotCount, 99, 99},          {CustomPistolRelease, 300, 300},
    };
    setSlotText(5, "OTHER.MAP");
    value(BotCount) = 6;
    std::string base = defaultFile();
    putValueAt(base, BotCount, 6);
    // The ten bytes include the terminator, so the name ends there whatever the field held before.
    base.replace(218, 10, std::string("OTHER.MAP\0", 10));
    for (const Case& c : cases) {
        std::string file = base;
        putValueAt(file, c.id, c.stored);
        scratch.write("KOR-BOT.SET", file);
        restoreDefaults();
        loadSettings();
        for (int n = 0; n < SettingCount; ++n) {
            // The other values are expected just as the file has them, which shows that repairing
            // one value leaves its neighbours alone.
            int16_t expected = n == c.id ? c.loaded : valueAt(file, n);
            EXPECT_EQ(theSettings.values[n], expected) << "value " << n << " with " << c.id << " = " << c.stored;
        }
        // The text goes to the slot the repaired value names, never to the stray one.
        EXPECT_STREQ(slotText(5), "OTHER.MAP") << c.id;
        // The first case stores 3 as the map name's slot. If the texts were taken before the
        // values were repaired, the map name would land here.
        EXPECT_STREQ(slotText(3), "Damn... I'm good") << c.id;
    }
}

TEST_F(SettingsFile, PriorityValuesThatAreNoPermutationAllGetTheirDefaults) {
    // The five numbers name weapons from first to last choice; first is the name that must then
    // head the rebuilt list.
    struct Case {
        int16_t stored[5];
        int16_t loaded[5];
        const char* first;
    };
    // The last four cases hold a duplicate, a 0, a 6 and a -1. One bad number resets the whole
    // list to 4 2 3 1 5, since replacing it alone could create a new duplicate.
    const Case cases[] = {
        {{5, 4, 3, 2, 1}, {5, 4, 3, 2, 1}, "Shrinker"},
        {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, "Pistol"},
        {{1, 1, 2, 3, 4}, {4, 2, 3, 1, 5}, "RPG"},
        {{0, 1, 2, 3, 4}, {4, 2, 3, 1, 5}, "RPG"},
        {{6, 1, 2, 3, 4}, {4, 2, 3, 1, 5}, "RPG"},
        {{-1, 2, 3, 4, 5}, {4, 2, 3, 1, 5}, "RPG"},
    };
    std::string base = defaultFile();
    for (const Case& c : cases) {
        std::string file = base;
        for (int i = 0; i < 5; ++i) putValueAt(file, PriorityWeapon1 + i, c.stored[i]);
        scratch.write("KOR-BOT.SET", file);
        restoreDefaults();
        loadSettings();
        for (int i = 0; i < 5; ++i) EXPECT_EQ(theSettings.values[PriorityWeapon1 + i], c.loaded[i]) << c.stored[0];
        EXPECT_STREQ(WeaponPriorityList[0], c.first);
    }
}

TEST_F(SettingsFile, RandomBytesBehindTheMagicLeaveEveryValueUsable) {
    // The fixed seed gives the same files on each run, so a failure can be repeated.
    std::mt19937 random(20240601);
    for (int round = 0; round < 200; ++round) {
        std::string file("KOR30\0", 6);
        // Up to 499 bytes follow the magic, while the record takes 439, so both short and overlong
        // files can occur.
        auto length = static_cast<std::size_t>(random() % 500);
        for (std::size_t i = 0; i < length; ++i) file += static_cast<char>(random());
        scratch.write("KOR-BOT.SET", file);
        restoreDefaults();
        loadSettings();
        EXPECT_GE(value(Difficulty), 0);
        EXPECT_LE(value(Difficulty), 4);
        EXPECT_GE(value(GameType), 6);
        EXPECT_LE(value(GameType), 9);
        EXPECT_GE(value(ConnectType), 13);
        EXPECT_LE(value(ConnectType), 15);
        // These are the custom power and rate codes and the monster difficulty; the preset twin of
        // each lies 32 higher, for example 8 and 40.
        for (int level : {8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 23, 24, 26, 27, 32}) {
            EXPECT_GE(theSettings.values[level], 0);
            EXPECT_LE(theSettings.values[level], 3);
            EXPECT_GE(theSettings.values[level + 32], 0);
            EXPECT_LE(theSettings.values[level + 32], 3);
        }
        int weapons = 0;
        // A permutation of 1 to 5 sets exactly bits 1 to 5. A repeated number would leave one of
        // them clear.
        for (int i = 0; i < 5; ++i) weapons |= 1 << theSettings.values[PriorityWeapon1 + i];
        EXPECT_EQ(weapons, 0b111110);
        for (int slot = 0; slot < TextSlotCount; ++slot) {
            // A length below the capacity proves that the terminator lies inside the slot.
            EXPECT_LT(std::strlen(slotText(slot)), static_cast<std::size_t>(slotCapacity(slot)));
        }
    }
}

TEST_F(SettingsFile, FailedSaveKeepsTheOldFile) {
    std::string old = defaultFile();
    // The old file has 2 and the record 12, so a save that got through would change the bytes.
    putValueAt(old, BotCount, 2);
    scratch.write("KOR-BOT.SET", old);
    value(BotCount) = 12;

    {
        // 100 bytes are too few for the 445 of a save. The inner block ends the limit object's
        // life before the file is read back.
        testing_support::FileSizeLimit limit(100);
        saveSettings();
    }
    EXPECT_EQ(scratch.read("KOR-BOT.SET"), old);

    if (geteuid() != 0) {  // permissions do not stop root
        // Without write permission no new file can be created in the directory. The permissions
        // come back afterwards so that the scratch directory can be cleaned up.
        std::filesystem::permissions(scratch.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        saveSettings();
        std::filesystem::permissions(scratch.path(), std::filesystem::perms::owner_all);
        EXPECT_EQ(scratch.read("KOR-BOT.SET"), old);
    }
    // Only KOR-BOT.SET itself may remain after the failed saves.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratch.path())) ++entries;
    EXPECT_EQ(entries, 1) << "the temporary file is left behind";
}

}  // namespace
