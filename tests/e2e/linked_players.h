#pragma once

#include "e2e/private_network.h"
#include "e2e/setup_session.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Players on one machine, linked through DOSBox: each has a terminal, a game directory, a HOME
// and a DOSBox of its own, and all run in one private network. Their COMMIT.EXE is one of our
// own DOS programs, which writes what it heard from the others to HEARD.TXT.
namespace e2e {

inline constexpr const char* HeardName = "HEARD.TXT";

struct Player {
    GameDirectory game;
    testing_support::ScratchDirectory own;  // HOME, TMPDIR, the state directory, the DOSBox wrapper
    std::map<std::string, std::string> before;
    std::unique_ptr<TerminalSession> session;
};

// The game directory's files but KOR-BOT.SET, which the launch saves, and HEARD.TXT.
std::map<std::string, std::string> gameFiles(const GameDirectory& game);

// Players whose COMMIT.EXE is the DOS program `launcher` (empty when nasm was missing). Skipped
// without DOSBox, the program or a private network.
class LinkedPlayersTest : public ::testing::Test {
protected:
    explicit LinkedPlayersTest(const char* launcher) : launcher_(launcher) {}
    void SetUp() override;

    // Puts the launcher in as COMMIT.EXE, notes the game directory and starts korbot-setup in the
    // network, with DOSBox behind a time limit and SDL's dummy drivers; then waits for the main
    // menu.
    void startPlayer(Player& player);

    std::unique_ptr<PrivateNetwork> network_;

private:
    const char* launcher_;
    std::string dosbox_;
};

// Waits until `condition` holds; false when the player's korbot-setup ends first.
bool waitWhileRunning(Player& player, const std::function<bool()>& condition);

// Waits until every player's korbot-setup has ended, each with exit code 0.
void waitForAll(const std::vector<Player*>& players);

// HEARD.TXT, or "(nothing)".
std::string heard(const Player& player);
// What DOSBox said, for a player that did not connect.
std::string dosboxLog(const Player& player);

}  // namespace e2e
