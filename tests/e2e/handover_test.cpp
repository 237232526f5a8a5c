// The terminal handed to the game and back: what was drawn before it reaches the terminal, keys
// typed meanwhile never reach the game, and the user's own screen is untouched by the game.
#include "e2e/setup_session.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace e2e {
namespace {

// A game that shows a line, then records whatever input it finds within half a second.
constexpr const char* RecordingGame =
    "#!/bin/sh\n"
    "echo 'GAME STARTED'\n"
    "modes=$(stty -g)\n"
    "stty -icanon -echo min 0 time 5\n"
    "dd bs=64 count=1 of=TYPED.TXT 2>/dev/null\n"
    "stty \"$modes\"\n";

int rowShowing(const TerminalSession& s, const std::string& text) {
    for (int row = 0; row < s.rows(); ++row) {
        if (s.rowText(row).find(text) != std::string::npos) return row;
    }
    return -1;
}

TEST(Handover, TheJokeEndsOnScreenKeysTypedDuringItAreDroppedAndTheUsersScreenStays) {
    GameDirectory game;
    game.write("DUKE3D.EXE", RecordingGame);
    std::filesystem::permissions(game.path() / "DUKE3D.EXE", std::filesystem::perms::owner_all);
    // What the user had on the terminal before starting the program.
    TerminalSession s(game.path(), {"/bin/sh", "-c", "echo 'the user was here'; exec \"$0\"", KORBOT_SETUP_PROGRAM});
    ASSERT_TRUE(waitForMainMenu(s)) << s.screenText();
    pressDown(s, 5);
    ASSERT_TRUE(waitForHighlight(s, 24, 15, "Save & Launch KOR-BOT")) << s.screenText();
    s.pressKey(VTERM_KEY_ENTER);

    ASSERT_TRUE(s.waitForText("KOR-BOT Device Driver Version 3.0")) << s.screenText();
    s.typeText("typed during the joke");
    s.pressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(s.waitForText("GAME STARTED", std::chrono::seconds(40))) << s.screenText();
    // The game runs on the program's own screen, below the joke's last line.
    int found = rowShowing(s, "Found KOR-BOT.");
    EXPECT_GE(found, 0) << s.screenText();
    EXPECT_GT(rowShowing(s, "GAME STARTED"), found) << s.screenText();
    EXPECT_TRUE(s.altScreen());

    ASSERT_TRUE(s.waitForExit()) << s.screenText();
    EXPECT_EQ(s.exitCode(), 0);
    EXPECT_EQ(game.read("TYPED.TXT"), "");
    EXPECT_EQ(s.rowText(0, 0, 18), "the user was here ");
    EXPECT_FALSE(s.screenContains("GAME STARTED")) << s.screenText();
    EXPECT_FALSE(s.screenContains("KOR-BOT")) << s.screenText();
    expectTerminalRestored(s);
    expectGeneratedFilesGone(game);
}

}  // namespace
}  // namespace e2e
