// Changing settings through the menus as a user would, and what reaches KOR-BOT.SET.
#include "e2e/setup_session.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

// Offsets of KOR-BOT.SET: values from 6, two bytes each; the map name and player name fields.
constexpr int MapNameField = 218;
constexpr int PlayerNameField = 239;

TEST(SettingsThroughTheMenus, CustomProfileGameTypeAndPlayerNameAreSaved) {
    GameDirectory game;
    auto session = game.start();
    TerminalSession& s = *session;
    ASSERT_TRUE(waitForMainMenu(s)) << s.screenText();

    // Bot Options, then "Choose difficulty" and the last entry, "What are you...?".
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(waitForHighlight(s, 22, 12, "Choose difficulty")) << s.screenText();
    EXPECT_EQ(s.rowText(7, 22, 32), "Bot Difficulty ( Come get some )");
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(waitForHighlight(s, 27, 10, "Piece a cake")) << s.screenText();
    s.pressKey(VTERM_KEY_END);
    ASSERT_TRUE(waitForHighlight(s, 27, 14, "What are you...?")) << s.screenText();
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(waitForHighlight(s, 20, 10, "Reset values to difficulty level")) << s.screenText();
    EXPECT_EQ(s.rowText(6, 20, 28), "Bot's Maximum Health [ 100 ]");

    // A slider: maximum health two steps of 15 up.
    s.pressKey(VTERM_KEY_DOWN);
    ASSERT_TRUE(waitForHighlight(s, 20, 11, "Bot's Maximum Health")) << s.screenText();
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForRowText(11, "Maximum Health")) << s.screenText();
    ASSERT_TRUE(s.waitForRowText(24, "Use the arrow keys, home and end to adjust the value")) << s.screenText();
    EXPECT_EQ(s.rowText(13, 53, 6), " (100)");
    s.pressKey(VTERM_KEY_RIGHT);
    s.pressKey(VTERM_KEY_RIGHT);
    ASSERT_TRUE(s.waitUntil([&] { return s.rowText(13, 53, 6) == " (130)"; })) << s.screenText();
    EXPECT_EQ(s.character(11, 13), U'◄');
    EXPECT_EQ(s.vgaAttribute(12, 13), 0x0B);
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitUntil([&] { return s.rowText(6, 20, 28) == "Bot's Maximum Health [ 130 ]"; })) << s.screenText();

    // A choice list: the monster difficulty, last of four levels.
    pressDown(s, 4);
    ASSERT_TRUE(waitForHighlight(s, 20, 15, "Monster difficulty level")) << s.screenText();
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(waitForHighlight(s, 26, 11, "Piece a cake")) << s.screenText();
    s.pressKey(VTERM_KEY_END);
    ASSERT_TRUE(waitForHighlight(s, 26, 14, "Damn... I'm good")) << s.screenText();
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForRowText(7, "Monster Difficulty ( Damn... I'm good )")) << s.screenText();

    // A toggle, flipped with Space.
    s.pressKey(VTERM_KEY_DOWN);
    ASSERT_TRUE(waitForHighlight(s, 24, 16, "Can Bot Fly?")) << s.screenText();
    EXPECT_EQ(s.rowText(16, 20, 3), "[ ]");
    s.typeText(" ");
    ASSERT_TRUE(s.waitUntil([&] { return s.rowText(16, 20, 3) == "[X]"; })) << s.screenText();

    // Leaving the custom menu puts "What are you...?" in force.
    s.pressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(s.waitForRowText(7, "Bot Difficulty ( What are you...? )")) << s.screenText();
    s.pressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(waitForMainMenu(s)) << s.screenText();

    // A text field: the network player's name.
    ASSERT_NO_FATAL_FAILURE(openNetworkGameMenu(s));
    EXPECT_EQ(s.rowText(10, 20, 23), "Player Name ( KOR-Bot )");
    pressDown(s, 2);
    ASSERT_TRUE(waitForHighlight(s, 20, 14, "Change Player Name")) << s.screenText();
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitUntil([&] { return s.rowText(12, 35, 8) == "KOR-Bot█"; })) << s.screenText();
    EXPECT_TRUE(s.screenContains("Enter Player Name"));
    for (int i = 0; i < 7; ++i) s.pressKey(VTERM_KEY_BACKSPACE);
    // A double quote is not among the characters a name may hold.
    s.typeText("D\"uke");
    ASSERT_TRUE(s.waitUntil([&] { return s.rowText(12, 35, 5) == "Duke█"; })) << s.screenText();
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForRowText(10, "Player Name ( Duke )")) << s.screenText();
    s.pressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(s.waitForRowText(8, "Game Type ( Network )")) << s.screenText();

    // Leave with Yes to the save question.
    s.pressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(waitForHighlight(s, 39, 12, "Yes")) << s.screenText();
    EXPECT_EQ(s.rowText(10, 33, 13), "Save Settings");
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForExit()) << s.screenText();
    EXPECT_EQ(s.exitCode(), 0);

    std::string file = game.read("KOR-BOT.SET");
    ASSERT_EQ(file.size(), 445u);
    EXPECT_EQ(file.substr(0, 6), std::string("KOR30\0", 6));
    EXPECT_EQ(settingsValue(file, 0), 4);     // Difficulty: "What are you...?"
    EXPECT_EQ(settingsValue(file, 1), 130);   // CustomMaxHealth
    EXPECT_EQ(settingsValue(file, 29), 1);    // CustomCanFly
    EXPECT_EQ(settingsValue(file, 32), 3);    // CustomMonsterDifficulty
    EXPECT_EQ(settingsValue(file, 85), 9);    // GameType: Network
    EXPECT_EQ(settingsText(file, PlayerNameField, 11), "Duke");
    // Untouched values keep their start values: the level-2 preset and the defaults.
    EXPECT_EQ(settingsValue(file, 33), 200);  // PresetMaxHealth
    EXPECT_EQ(settingsValue(file, 67), 3);    // BotCount
    EXPECT_EQ(settingsValue(file, 70), 1);    // ModemJoke
    EXPECT_EQ(settingsValue(file, 88), 11);   // PlayerNameSlot
    EXPECT_EQ(settingsText(file, MapNameField, 13), "E1L1.MAP");
}

enum class Answer { Yes, No, Escape };

class SaveQuestion : public ::testing::TestWithParam<Answer> {};

TEST_P(SaveQuestion, EachAnswerDoesWhatItSays) {
    GameDirectory game;
    auto session = game.start();
    TerminalSession& s = *session;
    ASSERT_TRUE(waitForMainMenu(s)) << s.screenText();
    // Turn the modem joke off, so that a saved file shows the change.
    ASSERT_NO_FATAL_FAILURE(turnModemJokeOff(s));

    s.pressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(waitForHighlight(s, 39, 12, "Yes")) << s.screenText();
    EXPECT_TRUE(s.waitForRowText(24, "Save current setup and exit the kortune program"));
    switch (GetParam()) {
    case Answer::Yes:
        s.pressKey(VTERM_KEY_ENTER);
        break;
    case Answer::No:
        s.pressKey(VTERM_KEY_DOWN);
        ASSERT_TRUE(waitForHighlight(s, 39, 13, "No")) << s.screenText();
        EXPECT_TRUE(s.waitForRowText(24, "Do not save current setup, but exit the kortune program"));
        s.pressKey(VTERM_KEY_ENTER);
        break;
    case Answer::Escape:
        // Back in the main menu on the same item, the change still made; then leave without saving.
        s.pressKey(VTERM_KEY_ESCAPE);
        ASSERT_TRUE(waitForHighlight(s, 28, 14, "Enable modem joke")) << s.screenText();
        EXPECT_FALSE(s.screenContains("Save Settings"));
        EXPECT_EQ(s.rowText(14, 24, 3), "[ ]");
        EXPECT_TRUE(s.waitForRowText(24, "Enable/Disables the modem joke"));
        s.pressKey(VTERM_KEY_ESCAPE);
        ASSERT_TRUE(waitForHighlight(s, 39, 12, "Yes")) << s.screenText();
        s.pressKey(VTERM_KEY_UP);
        ASSERT_TRUE(waitForHighlight(s, 39, 13, "No")) << s.screenText();
        s.pressKey(VTERM_KEY_ENTER);
        break;
    }
    ASSERT_TRUE(s.waitForExit()) << s.screenText();
    EXPECT_EQ(s.exitCode(), 0);
    EXPECT_FALSE(s.altScreen());
    if (GetParam() == Answer::Yes) {
        std::string file = game.read("KOR-BOT.SET");
        EXPECT_EQ(file.size(), 445u);
        EXPECT_EQ(settingsValue(file, 70), 0);
    } else {
        EXPECT_FALSE(game.existsAnyCase("KOR-BOT.SET")) << game.listing();
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveQuestion, ::testing::Values(Answer::Yes, Answer::No, Answer::Escape),
                         [](const auto& info) {
                             switch (info.param) {
                             case Answer::Yes: return "Yes";
                             case Answer::No: return "No";
                             case Answer::Escape: return "Escape";
                             }
                             return "";
                         });

TEST(UserMap, PickedAmongTheMapFilesOfTheDirectory) {
    GameDirectory game;
    game.write("ZULU.Map", game.read("ARENA.MAP"));
    std::filesystem::create_directory(game.path() / "OLD.MAP");
    game.write("NOTES.TXT", "not a map");
    auto session = game.start();
    TerminalSession& s = *session;
    ASSERT_TRUE(waitForMainMenu(s)) << s.screenText();

    pressDown(s, 2);
    ASSERT_TRUE(waitForHighlight(s, 24, 12, "Map Selection")) << s.screenText();
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(waitForHighlight(s, 23, 12, "Select User-defined map")) << s.screenText();
    EXPECT_EQ(s.rowText(10, 23, 24), "Initial map ( E1L1.MAP )");
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(waitForHighlight(s, 26, 5, "ARENA.MAP")) << s.screenText();
    // The rows below the highlight go out after it; the box's shadow on the help line comes last.
    ASSERT_TRUE(s.waitUntil([&] { return s.vgaAttribute(57, 24) == 0x08; })) << s.screenText();
    EXPECT_TRUE(s.screenContains("Choose User Map"));
    // The map files in name order; the directory and the other file are not offered.
    EXPECT_EQ(s.rowText(6, 26, 9), "TWINS.MAP");
    EXPECT_EQ(s.rowText(7, 26, 8), "ZULU.Map");
    EXPECT_EQ(s.rowText(8, 26, 9), repeated(" ", 9));
    EXPECT_FALSE(s.screenContains("OLD.MAP"));

    s.pressKey(VTERM_KEY_DOWN);
    ASSERT_TRUE(waitForHighlight(s, 26, 6, "TWINS.MAP")) << s.screenText();
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForRowText(10, "Initial map ( TWINS.MAP )")) << s.screenText();
    s.pressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(waitForHighlight(s, 24, 12, "Map Selection")) << s.screenText();
    s.pressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(waitForHighlight(s, 39, 12, "Yes")) << s.screenText();
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForExit()) << s.screenText();

    std::string file = game.read("KOR-BOT.SET");
    EXPECT_EQ(settingsText(file, MapNameField, 13), "TWINS.MAP");
    EXPECT_EQ(settingsValue(file, 66), 1);  // UserMap
}

}  // namespace
}  // namespace e2e
