// Three players for real: a network game through DOSBox's IPX tunnel, set up through the menus
// alone. Three launches from three game directories, each in its own terminal with its own
// DOSBox, in one private network namespace: the host answers, so its DOSBox starts the IPX server
// on UDP 2130; once that is bound, one player dials its address and the other its name.
// COMMIT.EXE in each is our own DOS program (tests/fixtures/ipx_peer), which broadcasts the
// player name it finds in KOR-BOT.INI and writes the names it heard to HEARD.TXT.
#include "e2e/linked_players.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace e2e {
namespace {

using ::testing::UnorderedElementsAre;

constexpr int Dialing = 0, Answering = 1;
constexpr int IpxPort = 2130;

struct Role {
    const char* playerName;
    int connectType;
    const char* phoneNumber;
    const char* note;  // the prompt's third row
};

const Role Host{"Host", Answering, "911", "DOSBox hosts the IPX network on UDP port 2130."};
const Role ByAddress{"ByAddress", Dialing, "127.0.0.1", "DOSBox joins the IPX network at 127.0.0.1:2130."};
const Role ByName{"ByName", Dialing, "localhost", "DOSBox joins the IPX network at localhost:2130."};

// HEARD.TXT's names, one a line.
std::vector<std::string> heardNames(const Player& player) {
    std::vector<std::string> names;
    std::string text = heard(player);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        names.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return names;
}

class ThreePlayers : public LinkedPlayersTest {
protected:
    ThreePlayers() : LinkedPlayersTest(KORBOT_IPX_PEER) {}

    // Through the menus: the connection of the modem game, then the network game for three with
    // the player's name; then the launch, up to its prompt.
    void prepare(Player& player, const Role& role) {
        ASSERT_NO_FATAL_FAILURE(startPlayer(player));
        TerminalSession& s = *player.session;
        ASSERT_NO_FATAL_FAILURE(setUpModemGame(s, role.connectType, role.phoneNumber));
        ASSERT_NO_FATAL_FAILURE(chooseGameType(s, 14, "Network Game"));
        ASSERT_TRUE(waitForHighlight(s, 20, 12, "Change Number Of Players")) << s.screenText();
        s.pressKey(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.waitForText("Set Number Of Players")) << s.screenText();
        s.pressKey(VTERM_KEY_RIGHT);
        s.pressKey(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.waitForRowText(8, "Number Of Players [ 3 ]")) << s.screenText();
        pressDown(s, 2);
        ASSERT_TRUE(waitForHighlight(s, 20, 14, "Change Player Name")) << s.screenText();
        s.pressKey(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.waitForText("Enter Player Name")) << s.screenText();
        for (int i = 0; i < 11; ++i) s.pressKey(VTERM_KEY_BACKSPACE);
        s.typeText(role.playerName);
        s.pressKey(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.waitForRowText(10, std::string("Player Name ( ") + role.playerName + " )")) << s.screenText();
        s.pressKey(VTERM_KEY_ESCAPE);
        ASSERT_TRUE(s.waitForRowText(8, "Game Type ( Network )")) << s.screenText();
        pressDown(s, 2);
        ASSERT_TRUE(waitForHighlight(s, 24, 15, "Save & Launch KOR-BOT")) << s.screenText();
        s.pressKey(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.waitForRowText(0, "Press a key to start searching for network-players...")) << s.screenText();
        ASSERT_TRUE(s.waitForRowText(2, role.note)) << s.screenText();
    }

    Player host_;
    Player byAddress_;
    Player byName_;
};

TEST_F(ThreePlayers, EachHearsTheOtherTwoThroughTheTunnelTheHostOpens) {
    ASSERT_NO_FATAL_FAILURE(prepare(host_, Host));
    ASSERT_NO_FATAL_FAILURE(prepare(byAddress_, ByAddress));
    ASSERT_NO_FATAL_FAILURE(prepare(byName_, ByName));

    // DOSBox's ipxnet connect gives up for good after about 5 s without a server: the host first.
    host_.session->typeText(" ");
    ASSERT_TRUE(waitWhileRunning(host_, [&] { return network_->bound(IpxPort); }))
        << "nothing is bound to UDP " << IpxPort << "\n"
        << host_.session->screenText() << dosboxLog(host_);
    byAddress_.session->typeText(" ");
    byName_.session->typeText(" ");
    ASSERT_NO_FATAL_FAILURE(waitForAll({&host_, &byAddress_, &byName_}));

    EXPECT_THAT(heardNames(host_), UnorderedElementsAre(ByAddress.playerName, ByName.playerName)) << dosboxLog(host_);
    EXPECT_THAT(heardNames(byAddress_), UnorderedElementsAre(Host.playerName, ByName.playerName))
        << dosboxLog(byAddress_);
    EXPECT_THAT(heardNames(byName_), UnorderedElementsAre(Host.playerName, ByAddress.playerName))
        << dosboxLog(byName_);
    for (Player* player : {&host_, &byAddress_, &byName_}) {
        EXPECT_EQ(gameFiles(player->game), player->before) << player->game.listing();
        expectTerminalRestored(*player->session);
    }
}

}  // namespace
}  // namespace e2e
