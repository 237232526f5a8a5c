/*
 * Checks the keyword texts produced from given settings. Two tests compare the complete list, once
 * for the defaults and once for a custom profile, and the others vary the difficulty, the game
 * type, out-of-range codes and release chances on their own. Each test changes settings through
 * value(), calls computeKeywordTexts and then reads the shared buffers. Settings outlive a single
 * test, so the fixture restores the defaults before and after each one.
 */
#include "generate/control_file.h"
#include "generate/keyword_texts.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace settings;

// One row of a complete list. Its position is the keyword's index, so rows must follow the
// ControlKeyword order.
struct Expected {
    const char* keyword;
    const char* text;
};

// The fixture has the same name as the array under test, so inside the tests the array has to be
// written as generate::KeywordTexts.
class KeywordTexts : public ::testing::Test {
protected:
    void SetUp() override { restoreDefaults(); }
    void TearDown() override { restoreDefaults(); }

    // Taking the array by reference with its exact size makes a list with a missing or extra row
    // fail to compile, instead of leaving keywords unchecked.
    static void expectTexts(const Expected (&expected)[generate::ControlKeywordCount]) {
        generate::computeKeywordTexts();
        for (int i = 0; i < generate::ControlKeywordCount; ++i) {
            // Comparing the name as well as the text shows a shifted table as a wrong keyword, not
            // just as a puzzling value.
            EXPECT_STREQ(generate::ControlKeywordTable[i], expected[i].keyword) << "index " << i;
            EXPECT_STREQ(generate::KeywordTexts[i], expected[i].text) << expected[i].keyword;
        }
    }
};

TEST_F(KeywordTexts, DefaultSettingsUseLevelTwoOfThePresetProfile) {
    // No setting is assigned here; the values are those SetUp restored. Power level 2 gives three
    // repeats for kick, pistol, shotgun and chaingun but one for RPG and shrinker, and rate level
    // 2 reads the third column: 2, 12, 2, 16 and 8. A release of 10 appears unscaled as 10 and
    // rescaled as 24. The weights 9, 3, 5, 0, 25 belong to weapons 4, 2, 3, 1 and 5.
    const Expected expected[] = {
        {"KORBOTSTRENGTH", "200"},
        {"DODGESWIMSPEED", "250"},
        {"DODGEFLYSPEED", "300"},
        {"DODGEWALKSPEED", "330"},
        {"BOTSWIMSPEED", "150"},
        {"BOTFLYSPEED", "180"},
        {"BOTWALKSPEED", "200"},
        {"USEMEDKIT", ""},
        {"SHOOTPOWERKICK", " addphealth -5 addphealth -5 addphealth -5 "},
        {"SHOOTPOWERPISTOL", " shoot SHOTSPARK1 shoot SHOTSPARK1 shoot SHOTSPARK1 "},
        {"SHOOTPOWERSHOTGUN", " shoot SHOTGUN shoot SHOTGUN shoot SHOTGUN "},
        {"SHOOTPOWERCHAINGUN", " shoot CHAINGUN shoot CHAINGUN shoot CHAINGUN "},
        {"SHOOTPOWERRPG", " spawn FAKE_RPG "},
        {"SHOOTPOWERSHRINKFREEZ", " shoot SHRINKER "},
        {"SHOOTRATEPISTOL", " 2 "},
        {"SHOOTRATESHOTGUN", " 12 "},
        {"SHOOTRATECHAINGUN", " 2 "},
        {"SHOOTRATERPG", " 16 "},
        {"SHOOTRATESHRINKFREEZ", " 8 "},
        {"CANBOTDODGE", ""},
        {"CANBOTFLY", ""},
        {"SHOOTSOUNDSHRINKFREEZ", "sound SHRINKER_FIRE"},
        {"PISTOLCHANGE", "10"},
        {"SHOTGUNCHANGE", "10"},
        {"CHAINGUNCHANGE", "10"},
        {"RPGCHANGE", "10"},
        {"SHRINKFREEZCHANGE", "10"},
        {"SHOOTPIPES", "//"},
        {"REINCARNATEON", ""},
        {"STEROIDUSAGE", "128"},
        {"ITEMRESPAWN", "rnd 255"},
        {"MONSTERRESPAWN", "rnd 255"},
        {"BOTRESPAWN", "rnd 255"},
        {"KILLPLAYERCODE", " "},
        {"KORRESPAWNTIME", "320"},
        {"GETALLAMMO", "//"},
        {"GETALLITEMS", "//"},
        {"PISTOLRNDCHANGE", "24"},
        {"SHOTGUNRNDCHANGE", "24"},
        {"CHAINGUNRNDCHANGE", "24"},
        {"RPGRNDCHANGE", "24"},
        {"SHRINKFREEZRNDCHANGE", "24"},
        {"WEAP1", "9"},
        {"WEAP2", "3"},
        {"WEAP3", "5"},
        {"WEAP4", "0"},
        {"WEAP5", "25"},
        {"MULTIPLAYON", "// "},
    };
    expectTexts(expected);
}

TEST_F(KeywordTexts, CustomProfileWithTheExpanderInANetworkGame) {
    struct Assignment {
        SettingId id;
        int16_t value;
    };
    // Difficulty 4 puts the Custom fields in force. The six speeds all differ, so two swapped
    // fields would show up. Shrinker and expander also get different levels and releases, so
    // reading the wrong weapon changes the text.
    const Assignment assignments[] = {
        {Difficulty, 4},
        {CustomMaxHealth, 3985},
        {CustomWalkSpeed, 610},
        {CustomSwimSpeed, 20},
        {CustomFlySpeed, 700},
        {CustomDodgeWalkSpeed, 10},
        {CustomDodgeSwimSpeed, 690},
        {CustomDodgeFlySpeed, 1},
        {CustomKickPower, 0},
        {CustomPistolPower, 3},
        {CustomPistolRate, 3},
        {CustomPistolRelease, 100},
        {CustomShotgunPower, 1},
        {CustomShotgunRate, 0},
        {CustomShotgunRelease, 50},
        {CustomChaingunPower, 0},
        {CustomChaingunRate, 1},
        {CustomChaingunRelease, 0},
        {CustomRpgPower, 3},
        {CustomRpgRate, 3},
        {CustomRpgRelease, 1},
        {CustomShrinkerPower, 3},
        {CustomShrinkerRate, 0},
        {CustomShrinkerRelease, 10},
        {CustomExpanderPower, 0},
        {CustomExpanderRate, 2},
        {CustomExpanderRelease, 255},
        {CustomCanFly, 0},
        {CustomCanDodge, 0},
        {CustomUseMedkit, 1},
        {CustomThrowPipebombs, 0},
        {CustomSteroidUsage, 255},
        {UseShrinker, 0},
        {GameType, 9},
        {AllWeapons, 1},
        {AllItems, 1},
        {RespawnItems, 0},
        {RespawnMonsters, 0},
        {RespawnBot, 0},
        {RespawnTime, 7},
        {PriorityWeapon1, 5},
        {PriorityWeapon2, 1},
        {PriorityWeapon3, 4},
        {PriorityWeapon4, 3},
        {PriorityWeapon5, 2},
    };
    for (const Assignment& a : assignments) value(a.id) = a.value;

    // With the expander chosen, power level 0 gives two GROWSPARK commands and rate level 2 gives
    // 2. SHRINKFREEZCHANGE takes the expander's release of 255, while SHRINKFREEZRNDCHANGE stays
    // at 24, from the shrinker's release of 10. The respawn time is 7 * 32 = 224, and priorities
    // 5, 1, 4, 3, 2 become weights 25, 0, 9, 5, 3.
    const Expected expected[] = {
        {"KORBOTSTRENGTH", "3985"},
        {"DODGESWIMSPEED", "690"},
        {"DODGEFLYSPEED", "1"},
        {"DODGEWALKSPEED", "10"},
        {"BOTSWIMSPEED", "20"},
        {"BOTFLYSPEED", "700"},
        {"BOTWALKSPEED", "610"},
        {"USEMEDKIT", "//"},
        {"SHOOTPOWERKICK", " addphealth -5 "},
        {"SHOOTPOWERPISTOL", " shoot SHOTSPARK1 shoot SHOTSPARK1 shoot SHOTSPARK1 shoot SHOTSPARK1 "},
        {"SHOOTPOWERSHOTGUN", " shoot SHOTGUN shoot SHOTGUN "},
        {"SHOOTPOWERCHAINGUN", " shoot CHAINGUN "},
        {"SHOOTPOWERRPG", " spawn FAKE_RPG "},
        {"SHOOTPOWERSHRINKFREEZ", " shoot GROWSPARK shoot GROWSPARK "},
        {"SHOOTRATEPISTOL", " 1 "},
        {"SHOOTRATESHOTGUN", " 24 "},
        {"SHOOTRATECHAINGUN", " 3 "},
        {"SHOOTRATERPG", " 8 "},
        {"SHOOTRATESHRINKFREEZ", " 2 "},
        {"CANBOTDODGE", "//"},
        {"CANBOTFLY", "//"},
        {"SHOOTSOUNDSHRINKFREEZ", "sound EXPANDERSHOOT"},
        {"PISTOLCHANGE", "100"},
        {"SHOTGUNCHANGE", "50"},
        {"CHAINGUNCHANGE", "0"},
        {"RPGCHANGE", "1"},
        {"SHRINKFREEZCHANGE", "255"},
        {"SHOOTPIPES", ""},
        {"REINCARNATEON", ""},
        {"STEROIDUSAGE", "255"},
        {"ITEMRESPAWN", "rnd -1"},
        {"MONSTERRESPAWN", "rnd -1"},
        {"BOTRESPAWN", "rnd -1"},
        {"KILLPLAYERCODE", "// "},
        {"KORRESPAWNTIME", "224"},
        {"GETALLAMMO", ""},
        {"GETALLITEMS", ""},
        {"PISTOLRNDCHANGE", "256"},
        {"SHOTGUNRNDCHANGE", "127"},
        {"CHAINGUNRNDCHANGE", "-1"},
        {"RPGRNDCHANGE", "1"},
        {"SHRINKFREEZRNDCHANGE", "24"},
        {"WEAP1", "25"},
        {"WEAP2", "0"},
        {"WEAP3", "9"},
        {"WEAP4", "5"},
        {"WEAP5", "3"},
        {"MULTIPLAYON", " "},
    };
    expectTexts(expected);
}

TEST_F(KeywordTexts, TheProfileInForceFollowsTheDifficulty) {
    // Custom and preset values differ in each pair, so the text tells which profile was read.
    value(CustomMaxHealth) = 777;
    value(PresetMaxHealth) = 333;
    value(CustomThrowPipebombs) = 0;
    value(PresetThrowPipebombs) = 1;
    value(CustomSteroidUsage) = 11;
    value(PresetSteroidUsage) = 22;
    struct Case {
        int16_t difficulty;
        const char* health;
        const char* pipes;
        const char* steroids;
    };
    // Difficulties 0 and 3 read the preset fields and 4 reads the custom ones. The pipebomb flag
    // is set in the preset, which gives "//", and clear in the custom profile, which gives an
    // empty text.
    const Case cases[] = {{0, "333", "//", "22"}, {3, "333", "//", "22"}, {4, "777", "", "11"}};
    for (const Case& c : cases) {
        value(Difficulty) = c.difficulty;
        // The texts do not follow a setting by themselves, so they are computed anew for each
        // case.
        generate::computeKeywordTexts();
        EXPECT_STREQ(generate::KeywordTexts[generate::KorbotStrength], c.health) << c.difficulty;
        EXPECT_STREQ(generate::KeywordTexts[generate::ShootPipes], c.pipes) << c.difficulty;
        EXPECT_STREQ(generate::KeywordTexts[generate::SteroidUsage], c.steroids) << c.difficulty;
    }
}

TEST_F(KeywordTexts, TheGameTypeDecidesTheMultiplayerKeywords) {
    struct Case {
        int16_t gameType;
        const char* killPlayer;
        const char* multiplay;
    };
    // Covers 7, 8 and 9, which count as multiplayer, and the values just outside on both sides.
    // The two texts swap at each edge.
    const Case cases[] = {{6, " ", "// "}, {7, "// ", " "}, {8, "// ", " "}, {9, "// ", " "}, {10, " ", "// "}, {5, " ", "// "}};
    for (const Case& c : cases) {
        value(GameType) = c.gameType;
        generate::computeKeywordTexts();
        EXPECT_STREQ(generate::KeywordTexts[generate::KillPlayerCode], c.killPlayer) << c.gameType;
        EXPECT_STREQ(generate::KeywordTexts[generate::MultiplayOn], c.multiplay) << c.gameType;
    }
}

// A settings file may bring any number: the tables are read at the nearest level or weapon.
TEST_F(KeywordTexts, CodesOutsideTheirRangeStayInsideTheTables) {
    // Without the custom profile in force, the Custom levels assigned below would not reach the
    // texts.
    value(Difficulty) = 4;
    // Level 9 is read as 3, giving four repeats, and -3 as 0, giving one.
    value(CustomPistolPower) = 9;
    value(CustomShotgunPower) = -3;
    // The extremes of int16_t: the highest rate level ends at the last RPG entry, 8, and the
    // lowest at the first pistol entry, 4.
    value(CustomRpgRate) = 32767;
    value(CustomPistolRate) = -32768;
    // One below and one above the weapon numbers: 0 takes the weight of weapon 1, and 6 that of
    // weapon 5.
    value(PriorityWeapon1) = 0;
    value(PriorityWeapon2) = 6;
    generate::computeKeywordTexts();
    EXPECT_STREQ(generate::KeywordTexts[generate::ShootPowerPistol],
                 " shoot SHOTSPARK1 shoot SHOTSPARK1 shoot SHOTSPARK1 shoot SHOTSPARK1 ");
    EXPECT_STREQ(generate::KeywordTexts[generate::ShootPowerShotgun], " shoot SHOTGUN ");
    EXPECT_STREQ(generate::KeywordTexts[generate::ShootRateRpg], " 8 ");
    EXPECT_STREQ(generate::KeywordTexts[generate::ShootRatePistol], " 4 ");
    EXPECT_STREQ(generate::KeywordTexts[generate::Weap1], "0");
    EXPECT_STREQ(generate::KeywordTexts[generate::Weap2], "25");
}

TEST_F(KeywordTexts, ReleaseNumbersTruncateTowardZero) {
    value(Difficulty) = 4;
    struct Case {
        int16_t chance;
        const char* number;
    };
    // The case of -1 tells truncation from rounding down: -257 / 100 is -2, less 1 is -3, where
    // rounding down would give -4. For 99, 25443 / 100 is 254, less 1 is 253. The ends 0 and 100
    // give exactly -1 and 256.
    const Case cases[] = {{0, "-1"}, {1, "1"}, {10, "24"}, {50, "127"}, {99, "253"}, {100, "256"}, {-1, "-3"}};
    for (const Case& c : cases) {
        value(CustomRpgRelease) = c.chance;
        generate::computeKeywordTexts();
        EXPECT_STREQ(generate::KeywordTexts[generate::RpgRndChange], c.number) << c.chance;
    }
}

}  // namespace
