// "Save & Launch KOR-BOT" end to end, with the demo directory's stand-ins for the game and its
// launcher: what they were started with, what they found, and what is left afterwards.
#include "e2e/setup_session.h"

#include "demo_game.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

// The stand-in has shown its report and waits for a key; the key ends the game.
void finishStandIn(TerminalSession& s, const char* name) {
    ASSERT_TRUE(s.waitForText(std::string("== ") + name + " stand-in")) << s.screenText();
    ASSERT_TRUE(s.waitForText("Press a key to end the game...")) << s.screenText();
}

TEST(LocalLaunch, StandardLevelIsExtractedPreparedPlayedAndCleanedUp) {
    GameDirectory game;
    const std::string commitData = game.read("COMMIT.DAT");
    auto session = game.start();
    TerminalSession& s = *session;
    ASSERT_TRUE(waitForMainMenu(s)) << s.screenText();
    ASSERT_NO_FATAL_FAILURE(turnJokeOffAndGoToLaunch(s));
    s.pressKey(VTERM_KEY_ENTER);

    finishStandIn(s, "DUKE3D.EXE");
    // While the game runs, its files are there.
    EXPECT_TRUE(game.existsAnyCase("KOR-BOT.MAP")) << game.listing();
    EXPECT_TRUE(game.existsAnyCase("KOR-BOT.CON")) << game.listing();
    s.typeText("x");
    ASSERT_TRUE(s.waitForExit()) << s.screenText();
    EXPECT_EQ(s.exitCode(), 0);

    std::string log = game.read(demo::StandInLog);
    // The default game: no PP-Bots, so two players and no /a; skill 2 from the level-2 preset.
    EXPECT_NE(log.find("Arguments: [-map] [KOR-BOT.MAP] [/q2] [/c1] [/s2] [/xKOR-BOT.CON] [/gKOR-BOT.GRP]\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("KOR-BOT.CON: missing"), std::string::npos) << log;
    // E1L1 of the demo has six starts; the default is three bots.
    EXPECT_NE(log.find("KOR-BOT.MAP: version 7, "), std::string::npos) << log;
    EXPECT_NE(log.find(" sprites, 3 bots\n"), std::string::npos) << log;

    expectGeneratedFilesGone(game);
    EXPECT_FALSE(game.existsAnyCase("E1L1.MAP")) << "the extracted level stays: " << game.listing();
    EXPECT_EQ(game.read("COMMIT.DAT"), commitData);
    std::string settings = game.read("KOR-BOT.SET");
    EXPECT_EQ(settings.size(), 445u);
    EXPECT_EQ(settingsValue(settings, 70), 0);
    expectTerminalRestored(s);
}

TEST(LocalLaunch, UserMapNeedsNoExtractorAndKeepsItsFile) {
    GameDirectory game;
    std::filesystem::remove(game.path() / "GRPUNPAK.EXE");
    const std::string twins = game.read("TWINS.MAP");
    auto session = game.start();
    TerminalSession& s = *session;
    ASSERT_TRUE(waitForMainMenu(s)) << s.screenText();
    pressDown(s, 2);
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(waitForHighlight(s, 23, 12, "Select User-defined map")) << s.screenText();
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(waitForHighlight(s, 26, 5, "ARENA.MAP")) << s.screenText();
    s.pressKey(VTERM_KEY_DOWN);
    ASSERT_TRUE(waitForHighlight(s, 26, 6, "TWINS.MAP")) << s.screenText();
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForRowText(10, "Initial map ( TWINS.MAP )")) << s.screenText();
    s.pressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(waitForHighlight(s, 24, 12, "Map Selection")) << s.screenText();
    ASSERT_NO_FATAL_FAILURE(turnJokeOffAndGoToLaunch(s, 2));
    s.pressKey(VTERM_KEY_ENTER);

    finishStandIn(s, "DUKE3D.EXE");
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForExit()) << s.screenText();
    std::string log = game.read(demo::StandInLog);
    // TWINS.MAP has two starts, so only two of the three bots find a place.
    EXPECT_NE(log.find(" sprites, 2 bots\n"), std::string::npos) << log;
    EXPECT_EQ(game.read("TWINS.MAP"), twins);
    expectGeneratedFilesGone(game);
    expectTerminalRestored(s);
}

TEST(LocalLaunch, AWindowsProgramAsTheGameIsToldAndEverythingPreparedGoes) {
    GameDirectory game;
    game.write("DUKE3D.EXE", std::string("MZ") + std::string(0x3a, '\0') + std::string("\x40\0\0\0PE\0\0", 8));
    auto session = game.start();
    TerminalSession& s = *session;
    ASSERT_TRUE(waitForMainMenu(s)) << s.screenText();
    ASSERT_NO_FATAL_FAILURE(turnJokeOffAndGoToLaunch(s));
    s.pressKey(VTERM_KEY_ENTER);

    ASSERT_TRUE(s.waitForRowText(11, "DUKE3D.EXE could not be started.")) << s.screenText();
    EXPECT_EQ(s.vgaAttribute(15, 10) >> 4, 4) << s.screenText();  // the red box at (15, 10)
    s.typeText(" ");
    ASSERT_TRUE(s.waitForExit()) << s.screenText();
    EXPECT_EQ(s.exitCode(), 0);
    expectGeneratedFilesGone(game);
    EXPECT_FALSE(game.existsAnyCase("E1L1.MAP")) << game.listing();
    expectTerminalRestored(s);
}

TEST(NetworkLaunch, PromptAnsweredLauncherGetsItsSetupAndCommitDatIsPutBack) {
    GameDirectory game;
    const std::string commitData = game.read("COMMIT.DAT");
    auto session = game.start();
    TerminalSession& s = *session;
    ASSERT_TRUE(waitForMainMenu(s)) << s.screenText();
    ASSERT_NO_FATAL_FAILURE(chooseNetworkGameAndGoToLaunch(s));
    s.pressKey(VTERM_KEY_ENTER);

    ASSERT_TRUE(s.waitForRowText(0, "Press a key to start searching for network-players...")) << s.screenText();
    // The setup files are written and the untouched COMMIT.DAT is kept aside.
    EXPECT_TRUE(game.existsAnyCase("KOR-BOT.INI")) << game.listing();
    EXPECT_TRUE(game.existsAnyCase("kor-bot.dat")) << game.listing();
    s.typeText(" ");
    finishStandIn(s, "COMMIT.EXE");
    s.typeText(" ");
    ASSERT_TRUE(s.waitForExit()) << s.screenText();
    EXPECT_EQ(s.exitCode(), 0);

    std::string log = game.read(demo::StandInLog);
    EXPECT_NE(log.find("Arguments: [-SETUPFILE] [KOR-BOT.INI] [-MAP] [KOR-BOT.MAP] [/s2] [/xKOR-BOT.CON] "
                       "[/gKOR-BOT.GRP]\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("  PlayerName = \"KOR-Bot\"\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  COMMTYPE = 3\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  SOCKETNUMBER = ~\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  NUMPLAYERS = 2\n"), std::string::npos) << log;
    // The modem keys stay as they were for a network game.
    EXPECT_NE(log.find("  INITSTRING = \"ATZ\"\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" sprites, 3 bots\n"), std::string::npos) << log;

    EXPECT_EQ(game.read("COMMIT.DAT"), commitData);
    expectGeneratedFilesGone(game);
    EXPECT_FALSE(game.existsAnyCase("E1L1.MAP")) << game.listing();
    expectTerminalRestored(s);
}

}  // namespace
}  // namespace e2e
