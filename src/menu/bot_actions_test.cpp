/*
 * Drives the bot menus from the main menu with queued keys and checks which settings values
 * change. The path constants hold the keys that lead to a menu; the case tables add the last pick,
 * the value to be written and the dialog's title, box and limits. The fixture's runDialog starts
 * from fresh settings, walks such a path, checks the open dialog and then plays the keys that
 * belong to the dialog. Later tests compare whole settings blocks to show that presets, resets and
 * the custom profile touch nothing else.
 */
#include "menu/bot_actions.h"

#include "menu/menu_testing.h"
#include "platform/terminal/console.h"
#include "settings/presets.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace menu::testing;
using namespace settings;
using Keys = std::vector<int>;

// From the main menu: into "Bot Options", and through "Choose difficulty" with
// "What are you...?" into the custom profile's menu and its submenus.
const Keys BotOptions = pick(0);
// pick(0) opens the difficulty list and pick(4) takes its fifth entry, which leads to the custom
// menu. These constants build on one another and the tables below copy them, so they must stay
// defined in this order, above the tables: objects in one source file are initialised from top to
// bottom.
const Keys Custom = BotOptions + pick(0) + pick(4);
const Keys Speed = Custom + pick(2);
const Keys Efficiency = Custom + pick(3);
const Keys Rate = Efficiency + pick(0);
const Keys Power = Efficiency + pick(1);
const Keys Release = Efficiency + pick(2);

// What one slider dialog must look like and how far it may go. The path ends with the pick that
// opens the slider, so the next key already belongs to the dialog.
struct SliderCase {
    Keys path;
    SettingId value;
    const char* title;
    Box box;
    int16_t minimum, maximum, step;
};

// The limits belong to the row and not to the menu: dodging in the air starts at 1 where the other
// speeds start at 10, and the Expander release chance runs to 255 where the other weapons stop at
// 100.
const SliderCase SliderCases[] = {
    {BotOptions + pick(1), BotCount, "Number of KOR-Bot's", {10, 10, 70, 16}, 1, 15, 1},
    {BotOptions + pick(2), PpBotCount, "Number of PP-Bot's", {10, 10, 70, 16}, 0, 7, 1},
    {BotOptions + pick(3), RespawnTime, "Set the KOR-Bot respawntime in seconds", {12, 10, 68, 16}, 0, 300, 5},
    {Custom + pick(1), CustomMaxHealth, "Maximum Health", {10, 10, 70, 16}, 10, 4000, 15},
    {Custom + pick(4), CustomSteroidUsage, "Steroid usage (0=NEVER, 255=ALWAYS)", {10, 10, 70, 16}, 0, 255, 1},
    {Speed + pick(0), CustomSwimSpeed, "Swimming Speed", {10, 10, 70, 16}, 10, 700, 10},
    {Speed + pick(1), CustomFlySpeed, "Flying Speed", {10, 10, 70, 16}, 10, 700, 10},
    {Speed + pick(2), CustomWalkSpeed, "Walking Speed", {10, 10, 70, 16}, 10, 700, 10},
    {Speed + pick(3), CustomDodgeSwimSpeed, "Dodging speed in the water", {10, 10, 70, 16}, 10, 700, 10},
    {Speed + pick(4), CustomDodgeFlySpeed, "Dodging speed in the air", {10, 10, 70, 16}, 1, 700, 10},
    {Speed + pick(5), CustomDodgeWalkSpeed, "Dodging speed on the ground", {10, 10, 70, 16}, 10, 700, 10},
    {Release + pick(0), CustomPistolRelease, "Pistol weapon release chance (0=never release)", {10, 10, 70, 16}, 0, 100, 1},
    {Release + pick(1), CustomShotgunRelease, "Shotgun weapon release chance (0=never release)", {10, 10, 70, 16}, 0, 100, 1},
    {Release + pick(2), CustomChaingunRelease, "Chaingun weapon release chance (0=never release)", {10, 10, 70, 16}, 0, 100, 1},
    {Release + pick(3), CustomRpgRelease, "RPG weapon release chance (0=never release)", {10, 10, 70, 16}, 0, 100, 1},
    {Release + pick(4), CustomShrinkerRelease, "Shrinker weapon release chance (0=never release)", {10, 10, 70, 16}, 0, 100, 1},
    {Release + pick(5), CustomExpanderRelease, "Expander weapon release chance (0=never release)", {10, 10, 70, 16}, 0, 255, 1},
};

// Like SliderCase but without limits, because these lists all offer the same four levels and store
// the index picked, 0 to 3.
struct ChoiceCase {
    Keys path;
    SettingId value;
    const char* title;
    Box box;
};

// Paths and titles differ from row to row, but the boxes do not: the rate and power lists share
// one box, and the monster difficulty list has a narrower one.
const ChoiceCase ChoiceCases[] = {
    {Custom + pick(5), CustomMonsterDifficulty, "Choose Monster Difficulty", {23, 8, 55, 17}},
    {Rate + pick(0), CustomPistolRate, "Setup Bot's pistol firering rate", {20, 8, 58, 17}},
    {Rate + pick(1), CustomShotgunRate, "Setup Bot's shotgun firering rate", {20, 8, 58, 17}},
    {Rate + pick(2), CustomChaingunRate, "Setup Bot's chaingun firering rate", {20, 8, 58, 17}},
    {Rate + pick(3), CustomRpgRate, "Setup Bot's RPG firering rate", {20, 8, 58, 17}},
    {Rate + pick(4), CustomShrinkerRate, "Setup Bot's Shrinker firering rate", {20, 8, 58, 17}},
    {Rate + pick(5), CustomExpanderRate, "Setup Bot's Expander firering rate", {20, 8, 58, 17}},
    {Power + pick(0), CustomKickPower, "Setup Bot's Kick firering power", {20, 8, 58, 17}},
    {Power + pick(1), CustomPistolPower, "Setup Bot's Pistol firering power", {20, 8, 58, 17}},
    {Power + pick(2), CustomShotgunPower, "Setup Bot's Shotgun firering power", {20, 8, 58, 17}},
    {Power + pick(3), CustomChaingunPower, "Setup Bot's Chaingun firering power", {20, 8, 58, 17}},
    {Power + pick(4), CustomRpgPower, "Setup Bot's RPG firering power", {20, 8, 58, 17}},
    {Power + pick(5), CustomShrinkerPower, "Setup Bot's Shrinker firering power", {20, 8, 58, 17}},
    {Power + pick(6), CustomExpanderPower, "Setup Bot's Freezer firering power", {20, 8, 58, 17}},
};

// Adds one helper that opens a dialog by its menu path, so that a test goes through the real menu
// entries and a wrongly wired entry shows up as a wrong title or box.
class BotActions : public MenuFixture {
protected:
    // Walks the path, checks the dialog's box and title, then gives the dialog its keys.
    void runDialog(const Keys& path, const char* title, Box box, const Keys& dialogKeys) {
        // Called again although the framework has already done so: one test runs many dialogs in a
        // loop, and each must start from the default settings and not from what the run before it
        // stored.
        SetUp();
        pushKeyList(path);
        // Queued between the path and the dialog's keys, so the check runs when the dialog is open
        // and has not yet received a key.
        platform::headless::pushStep([=] { expectDialog(box, title); });
        runMainOn(dialogKeys);
    }
};

// Each slider is opened four times: one step right, to the minimum, to the maximum, and moved but
// then left with Escape, which must keep the starting value.
TEST_F(BotActions, EverySliderWritesItsValueWithinItsRange) {
    for (const SliderCase& c : SliderCases) {
        // All cases share one test body, so the title in the trace tells which dialog a failure
        // belongs to.
        SCOPED_TRACE(c.title);
        const int16_t start = DefaultSettings.values[c.value];
        struct Run {
            Keys keys;
            int expected;
        };
        // One step right must stop at the maximum: with a step of 5 and a maximum of 300, a start
        // of 298 would give 300 and not 303. The explicit int in std::min is needed because the
        // sum is an int and the maximum an int16_t.
        const Run runs[] = {
            {{Right, Enter}, std::min<int>(start + c.step, c.maximum)},
            {{Home, Enter}, c.minimum},
            {{End, Enter}, c.maximum},
            {{End, Right, Escape}, start},
        };
        for (const Run& run : runs) {
            runDialog(c.path, c.title, c.box, run.keys);
            EXPECT_EQ(value(c.value), run.expected);
        }
    }
}

// End must reach index 3, which also shows that the list has no fifth entry. The second run moves
// the highlight and then escapes, so that a list which stored the highlight while moving would
// fail.
TEST_F(BotActions, EveryLevelListWritesTheIndexPickedOfFourLevels) {
    for (const ChoiceCase& c : ChoiceCases) {
        SCOPED_TRACE(c.title);
        const int16_t start = DefaultSettings.values[c.value];
        runDialog(c.path, c.title, c.box, {End, Enter});
        EXPECT_EQ(value(c.value), 3);  // "Damn... I'm good": the last of four
        runDialog(c.path, c.title, c.box, {Down, Down, Escape});
        EXPECT_EQ(value(c.value), start);
    }
}

// Only title and box are checked here, by the step that runDialog queues; Escape then closes the
// dialog at once.
TEST_F(BotActions, DifficultyResetAndPriorityDialogsStandOnTheirBoxes) {
    struct Case {
        Keys path;
        const char* title;
        Box box;
    };
    const Case cases[] = {
        {BotOptions + pick(0), "Choose difficulty", {24, 7, 56, 17}},
        {Custom + pick(0), "Choose level to reset to", {20, 8, 58, 17}},
        {Efficiency + pick(3), "Setup Weapon Priority", {21, 7, 59, 17}},
    };
    for (const Case& c : cases) runDialog(c.path, c.title, c.box, {Escape});
}

// First the custom menu is entered and left without an edit: the difficulty becomes 4, and the
// values from CustomMaxHealth to the end of the array keep their defaults. Then one walking speed
// step of 10 must change the custom value and leave the preset's value of the same kind alone.
TEST_F(BotActions, CustomMenuEditsOnlyTheCustomProfileAndLeavingItSetsDifficultyFour) {
    runMainOn(Custom);
    EXPECT_EQ(value(Difficulty), 4);
    for (int i = CustomMaxHealth; i < SettingCount; ++i) EXPECT_EQ(theSettings.values[i], DefaultSettings.values[i]) << i;

    SetUp();
    runMainOn(Speed + pick(2) + Keys{Right, Enter});
    EXPECT_EQ(value(CustomWalkSpeed), DefaultSettings.values[CustomWalkSpeed] + 10);
    EXPECT_EQ(value(PresetWalkSpeed), DefaultSettings.values[PresetWalkSpeed]);
}

// Picking the first level through the menu must give the same settings, byte for byte, as
// applyPreset(0) on fresh defaults.
TEST_F(BotActions, ChooseDifficultyAppliesAPresetOrKeepsItOnEscape) {
    runMainOn(BotOptions + pick(0) + pick(0));
    // The result has to be copied before SetUp, which puts the defaults back into theSettings.
    Settings picked = theSettings;
    SetUp();
    applyPreset(0);
    EXPECT_EQ(0, std::memcmp(&picked, &theSettings, sizeof picked));
    EXPECT_EQ(picked.values[Difficulty], 0);

    SetUp();
    runMainOn(BotOptions + pick(0) + Keys{Down, Escape});
    EXPECT_EQ(0, std::memcmp(&theSettings, &DefaultSettings, sizeof theSettings));
}

// The same comparison for the reset list: what the menu produced is kept in a copy, then rebuilt
// by calling resetCustomProfile directly.
TEST_F(BotActions, ResetValuesWritesTheLevelIntoTheCustomProfile) {
    runMainOn(Custom + pick(0) + pick(3));
    Settings reset = theSettings;
    SetUp();
    resetCustomProfile(3);
    // Going through the custom menu also sets the difficulty to 4, so it is set by hand here to
    // make the two blocks comparable.
    value(Difficulty) = 4;
    EXPECT_EQ(0, std::memcmp(&reset, &theSettings, sizeof reset));
}

TEST_F(BotActions, WeaponPriorityIsWrittenBackByName) {
    // Rank the shrinker first: highlight its row, give it rank 1, leave.
    pushKeyList(Efficiency + pick(3));
    // Checks the key hint while the dialog is open; characters 0x18 and 0x19 are the up and down
    // arrows of the PC character set.
    platform::headless::pushStep([] { EXPECT_EQ(textAt(23, 16, 35), "Esc Exits \x18\x19 Move  1-5 Set Priority"); });
    runMainOn(downs(4) + Keys{'1', Escape});
    EXPECT_STREQ(WeaponPriorityList[0], "Shrinker");
    // Position i holds the number of the weapon with rank i + 1. Moving the fifth weapon to rank 1
    // shifts the other four down one place and keeps their order, hence 5, 1, 2, 3, 4.
    const int16_t expected[] = {5, 1, 2, 3, 4};
    for (int i = 0; i < WeaponCount; ++i) EXPECT_EQ(value(static_cast<SettingId>(PriorityWeapon1 + i)), expected[i]);
}

}  // namespace
