/*
 * Checks that applyPreset and resetCustomProfile write the right numbers and touch nothing else.
 * Rows holds the expected numbers under their custom ids, and presetTwin leads from there to the
 * preset profile. The fixture fills the global theSettings with a pattern before each level is
 * tried. Each write test then compares the profile with Rows, and the remaining values with a copy
 * taken before the call.
 */
#include "settings/presets.h"

#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace settings;

namespace {

// One setting and its number at levels 0 to 3, the level being the index.
struct FieldRow {
    SettingId custom;
    int16_t levels[4];
};

// The numbers of the four levels, for every field named by its custom id. The release chances
// of kick, pistol and shotgun are as resetCustomProfile writes them.
constexpr FieldRow Rows[] = {
    {CustomMaxHealth, {25, 100, 200, 350}},       {CustomWalkSpeed, {75, 125, 200, 245}},
    {CustomSwimSpeed, {40, 75, 150, 200}},        {CustomFlySpeed, {60, 110, 180, 220}},
    {CustomDodgeWalkSpeed, {100, 150, 330, 470}}, {CustomDodgeSwimSpeed, {60, 100, 250, 400}},
    {CustomDodgeFlySpeed, {80, 130, 300, 440}},
    {CustomKickPower, {0, 1, 2, 3}},              {CustomKickRate, {0, 1, 2, 3}},
    {CustomKickRelease, {10, 10, 10, 10}},        {CustomPistolPower, {0, 1, 2, 3}},
    {CustomPistolRate, {0, 1, 2, 3}},             {CustomPistolRelease, {10, 10, 10, 10}},
    {CustomShotgunPower, {0, 1, 2, 3}},           {CustomShotgunRate, {0, 1, 2, 3}},
    {CustomShotgunRelease, {10, 10, 10, 10}},     {CustomChaingunPower, {0, 1, 2, 3}},
    {CustomChaingunRate, {0, 1, 2, 3}},           {CustomChaingunRelease, {10, 10, 10, 10}},
    {CustomRpgPower, {0, 1, 2, 3}},               {CustomRpgRate, {0, 1, 2, 3}},
    {CustomRpgRelease, {10, 10, 10, 10}},         {CustomShrinkerPower, {0, 1, 2, 3}},
    {CustomShrinkerRate, {0, 1, 2, 3}},           {CustomShrinkerRelease, {10, 10, 10, 10}},
    {CustomExpanderPower, {0, 1, 2, 3}},          {CustomExpanderRate, {0, 1, 2, 3}},
    {CustomExpanderRelease, {10, 10, 10, 10}},    {CustomCanFly, {0, 0, 1, 1}},
    {CustomCanDodge, {0, 1, 1, 1}},               {CustomUseMedkit, {0, 1, 0, 1}},
    {CustomMonsterDifficulty, {0, 1, 2, 3}},      {CustomThrowPipebombs, {0, 0, 1, 1}},
    {CustomSteroidUsage, {0, 64, 128, 200}},
};
// Seven health and speed numbers, 21 for the seven weapons and six more: a row that is dropped or
// doubled stops the build.
static_assert(sizeof Rows / sizeof Rows[0] == 34);

// Takes a plain int because the tests walk through all the value indexes, and tells whether an
// index belongs to the preset or the custom profile.
bool inProfile(int id, bool preset) {
    for (const FieldRow& row : Rows) {
        if ((preset ? presetTwin(row.custom) : row.custom) == id) return true;
    }
    return false;
}

// Rows has 10 for these three release chances, as the custom profile gets it; applyPreset writes
// 12 at level 0 only.
int16_t expectedPresetNumber(const FieldRow& row, int level) {
    bool firstThreeRelease = row.custom == CustomKickRelease || row.custom == CustomPistolRelease ||
                             row.custom == CustomShotgunRelease;
    return level == 0 && firstThreeRelease ? 12 : row.levels[level];
}

class Presets : public ::testing::Test {
protected:
    // Every value a different number, so that a stray write shows.
    void SetUp() override {
        restoreDefaults();
        // The largest number in Rows is 470, so no number written by a level can be mistaken for
        // one of the pattern.
        for (int n = 0; n < SettingCount; ++n) theSettings.values[n] = static_cast<int16_t>(1000 + n);
    }
    // theSettings is global, so the pattern would otherwise carry over into later tests of the
    // same program.
    void TearDown() override { restoreDefaults(); }
};

TEST_F(Presets, ApplyPresetWritesTheDifficultyAndThePresetProfileOnly) {
    for (int16_t level = 0; level < 4; ++level) {
        // Lays the pattern again for each level, so that a number left by the level before cannot
        // hide a missing write.
        SetUp();
        Settings before = theSettings;
        EXPECT_EQ(applyPreset(level), 0);
        EXPECT_EQ(value(Difficulty), level);
        for (const FieldRow& row : Rows) {
            EXPECT_EQ(theSettings.values[presetTwin(row.custom)], expectedPresetNumber(row, level))
                << "level " << level << " field " << row.custom;
        }
        // Starts at 1 because value 0 is the difficulty, which applyPreset does change and which
        // is checked above.
        for (int n = 1; n < SettingCount; ++n) {
            if (!inProfile(n, true)) {
                EXPECT_EQ(theSettings.values[n], before.values[n]) << "level " << level << " value " << n;
            }
        }
    }
}

TEST_F(Presets, ResetCustomProfileWritesTheCustomProfileOnly) {
    for (int16_t level = 0; level < 4; ++level) {
        SetUp();
        Settings before = theSettings;
        EXPECT_EQ(resetCustomProfile(level), 0);
        for (const FieldRow& row : Rows) {
            EXPECT_EQ(theSettings.values[row.custom], row.levels[level]) << "level " << level << " field " << row.custom;
        }
        // Starts at 0 here: resetCustomProfile must leave the difficulty alone too.
        for (int n = 0; n < SettingCount; ++n) {
            if (!inProfile(n, false)) {
                EXPECT_EQ(theSettings.values[n], before.values[n]) << "level " << level << " value " << n;
            }
        }
    }
}

// Both calls write level 0, each into its own profile, so their order does not matter. The
// chaingun is the fourth weapon, past the three that get 12.
TEST_F(Presets, LevelZeroReleaseChancesDifferBetweenTheTwo) {
    applyPreset(0);
    resetCustomProfile(0);
    EXPECT_EQ(value(PresetPistolRelease), 12);
    EXPECT_EQ(value(CustomPistolRelease), 10);
    EXPECT_EQ(value(PresetChaingunRelease), 10);
}

// The presets overwrite only their own profile, so the 350 of level 3 waits in the custom one.
// While the difficulty is 2 the same id reads 200 from the preset profile.
TEST_F(Presets, TheCustomProfileComesBackInForceAfterPresets) {
    resetCustomProfile(3);
    applyPreset(1);
    applyPreset(2);
    EXPECT_EQ(profileValue(CustomMaxHealth), 200);
    // 4 selects the custom profile. applyPreset ignores levels above 3, so the test sets it
    // directly.
    value(Difficulty) = 4;
    EXPECT_EQ(profileValue(CustomMaxHealth), 350);
    EXPECT_EQ(profileValue(CustomSteroidUsage), 200);
}

}  // namespace
