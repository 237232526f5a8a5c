// Ending the program from outside while a dialog is open: the terminal comes back as it was and
// the settings file is not written.
#include "e2e/setup_session.h"

#include <csignal>
#include <gtest/gtest.h>

namespace e2e {
namespace {

struct Interruption {
    const char* name;
    int signalNumber;  // 0: Ctrl-C typed on the keyboard
};

void PrintTo(const Interruption& interruption, std::ostream* out) { *out << interruption.name; }

class Interrupted : public ::testing::TestWithParam<Interruption> {};

TEST_P(Interrupted, WhileTheSaveQuestionIsOpenLeavesTerminalAndSettingsAsTheyWere) {
    GameDirectory game;
    // A settings file of an older format: read as absent, and only a save would replace it.
    const std::string oldSettings = std::string("KOR29\0", 6) + std::string(439, '\x01');
    game.write("KOR-BOT.SET", oldSettings);
    auto session = game.start();
    TerminalSession& s = *session;
    ASSERT_TRUE(waitForMainMenu(s)) << s.screenText();
    ASSERT_NO_FATAL_FAILURE(turnModemJokeOff(s));
    s.pressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(waitForHighlight(s, 39, 12, "Yes")) << s.screenText();

    if (GetParam().signalNumber == 0) {
        s.sendBytes("\x03");
    } else {
        s.sendSignal(GetParam().signalNumber);
    }
    ASSERT_TRUE(s.waitForExit()) << s.screenText();
    EXPECT_FALSE(s.altScreen());
    EXPECT_TRUE(s.cursorVisible());
    EXPECT_TRUE(sameTerminalModes(s.initialModes(), s.terminalModes()));
    EXPECT_EQ(game.read("KOR-BOT.SET"), oldSettings);
}

INSTANTIATE_TEST_SUITE_P(Ways, Interrupted,
                         ::testing::Values(Interruption{"SIGTERM", SIGTERM}, Interruption{"SIGHUP", SIGHUP},
                                           Interruption{"CtrlC", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
