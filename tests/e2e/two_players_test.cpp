// Two players for real: two launches from two game directories, each in its own terminal with its
// own DOSBox, linked by DOSBox's emulated modem or null-modem cable over loopback. COMMIT.EXE in
// both is our own DOS program (tests/fixtures/serial_peer), which dials or answers as COMMIT.DAT
// says, sends a line naming its side and keeps the line it hears in HEARD.TXT. Both run in a
// private network namespace, so the fixed TCP ports are ours.
#include "e2e/linked_players.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

enum class Link { Modem, NullModem };

class TwoPlayers : public LinkedPlayersTest {
protected:
    TwoPlayers() : LinkedPlayersTest(KORBOT_SERIAL_PEER) {}

    // The game type, the connection type (0 dialing, 1 answering) and the phone number, all
    // through the menus; then the launch, up to its prompt, and a key.
    void launch(Player& player, Link link, int connectType, const std::string& phoneNumber) {
        ASSERT_NO_FATAL_FAILURE(startPlayer(player));
        TerminalSession& s = *player.session;
        ASSERT_NO_FATAL_FAILURE(setUpModemGame(s, connectType, phoneNumber));
        if (link == Link::NullModem) {
            ASSERT_NO_FATAL_FAILURE(chooseGameType(s, 13, "Serial Game"));
            ASSERT_TRUE(s.waitForText("Setup Serial Game")) << s.screenText();
            s.pressKey(VTERM_KEY_ESCAPE);
            ASSERT_TRUE(s.waitForRowText(8, "Game Type ( Serial )")) << s.screenText();
        }
        pressDown(s, 2);
        ASSERT_TRUE(waitForHighlight(s, 24, 15, "Save & Launch KOR-BOT")) << s.screenText();
        s.pressKey(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.waitForRowText(0, "Press a key to start the modem/serial game...")) << s.screenText();
        EXPECT_EQ(s.rowText(2).find_first_not_of(' '), std::string::npos) << "no note: COM2 is standard\n"
                                                                          << s.screenText();
        s.typeText(" ");
    }

    void play(Link link, const std::string& phoneNumber, int port) {
        ASSERT_NO_FATAL_FAILURE(launch(answering_, link, 1, "911"));
        ASSERT_TRUE(waitWhileRunning(answering_, [&] { return network_->listening(port); }))
            << "nothing listens on " << port << "\n"
            << answering_.session->screenText();
        ASSERT_NO_FATAL_FAILURE(launch(dialing_, link, 0, phoneNumber));
        ASSERT_NO_FATAL_FAILURE(waitForAll({&answering_, &dialing_}));

        EXPECT_EQ(heard(answering_), "#HELLO FROM THE DIALING SIDE") << dosboxLog(answering_);
        EXPECT_EQ(heard(dialing_), "#HELLO FROM THE ANSWERING SIDE") << dosboxLog(dialing_);
        for (Player* player : {&answering_, &dialing_}) {
            EXPECT_EQ(gameFiles(player->game), player->before) << player->game.listing();
            expectTerminalRestored(*player->session);
        }
    }

    Player answering_;
    Player dialing_;
};

// The 12-digit form, which DOSBox itself would dial on TCP port 23.
TEST_F(TwoPlayers, ModemsConnectWhenOneAnswersAndTheOtherDialsItsAddress) {
    play(Link::Modem, "127000000001", 2323);
}

TEST_F(TwoPlayers, NullModemCableConnectsToTheAnsweringSide) {
    play(Link::NullModem, "localhost", 2324);
}

}  // namespace
}  // namespace e2e
