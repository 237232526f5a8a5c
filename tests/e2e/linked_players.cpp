/*
 * Runs several copies of the setup program side by side, each with its own folders and DOSBox, and
 * collects what they leave behind. SetUp finds DOSBox and makes the network, or skips the test;
 * startPlayer needs both and fills in the player's session, which the waiting functions then use.
 * The waits have time limits of their own, so a stuck player ends in a failure. The HEARD.TXT and
 * DOSBox log readers give a text even when the file does not exist.
 */
#include "e2e/linked_players.h"

#include "platform/processes/dosbox.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace e2e {

namespace fs = std::filesystem;

namespace {

// DOSBox's own limit: a player whose peers never come would otherwise hang the test. Above our
// launchers' own time limits, with room for a slow machine.
constexpr const char* DosboxLimitSeconds = "150";
// Above DOSBox's 150 seconds plus the 5 that timeout grants before it kills, which leaves 25 for
// the setup programs to finish.
constexpr auto AllEndLimit = std::chrono::seconds(180);
// DOSBox starting up on a loaded machine.
constexpr auto StartLimit = std::chrono::seconds(60);

// Puts a script named dosbox first in PATH, so that a search there finds the time limit before the
// real program.
SessionOptions playerOptions(Player& player, const std::string& dosbox) {
    for (const char* folder : {"home", "tmp", "state", "bin"}) fs::create_directory(player.own.path() / folder);
    // The absolute path works from any working directory and cannot lead back to this script
    // through PATH.
    player.own.write("bin/dosbox", std::string("#!/bin/sh\nexec timeout -k 5 ") + DosboxLimitSeconds + " \"" +
                                       fs::absolute(dosbox).string() + "\" \"$@\"\n");
    fs::permissions(player.own.path() / "bin/dosbox", fs::perms::owner_all);
    SessionOptions options;
    options.environment = {"PATH=" + (player.own.path() / "bin").string() + ":" + std::getenv("PATH"),
                           "HOME=" + (player.own.path() / "home").string(),
                           "TMPDIR=" + (player.own.path() / "tmp").string(),
                           "XDG_STATE_HOME=" + (player.own.path() / "state").string(),
                           "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    return options;
}

}  // namespace

// Holds whole contents by name, so comparing two of these maps reveals a file added, removed or
// changed.
std::map<std::string, std::string> gameFiles(const GameDirectory& game) {
    std::map<std::string, std::string> files;
    for (const std::string& name : game.names()) {
        if (name != "KOR-BOT.SET" && name != HeardName) files[name] = game.read(name);
    }
    return files;
}

// Each skip returns at once, so the network is made just when the other two are present, and the
// test body does not run.
void LinkedPlayersTest::SetUp() {
    dosbox_ = platform::findDosbox();
    if (dosbox_.empty()) GTEST_SKIP() << "dosbox is not installed";
    if (std::string(launcher_).empty()) GTEST_SKIP() << "nasm is not installed";
    network_ = std::make_unique<PrivateNetwork>();
    if (!network_->why().empty()) GTEST_SKIP() << network_->why();
}

void LinkedPlayersTest::startPlayer(Player& player) {
    std::ifstream program(launcher_, std::ios::binary);
    player.game.write("COMMIT.EXE", std::string(std::istreambuf_iterator<char>(program), {}));
    // Noted after COMMIT.EXE is in place and before the program starts, so the launcher counts as
    // part of the untouched directory.
    player.before = gameFiles(player.game);
    player.session = std::make_unique<TerminalSession>(player.game.path(), network_->enter({KORBOT_SETUP_PROGRAM}),
                                                       playerOptions(player, dosbox_));
    ASSERT_TRUE(waitForMainMenu(*player.session)) << player.session->screenText();
}

// Also gives false once StartLimit is over. The short wait for the exit doubles as the pause
// between two looks at the condition.
bool waitWhileRunning(Player& player, const std::function<bool()>& condition) {
    TerminalSession& s = *player.session;
    for (auto end = std::chrono::steady_clock::now() + StartLimit; std::chrono::steady_clock::now() < end;) {
        if (condition()) return true;
        if (s.waitForExit(std::chrono::milliseconds(100))) return false;
    }
    return false;
}

void waitForAll(const std::vector<Player*>& players) {
    auto allEnded = [&] {
        for (const Player* player : players) {
            if (!player->session->exited()) return false;
        }
        return true;
    };
    for (auto end = std::chrono::steady_clock::now() + AllEndLimit;
         std::chrono::steady_clock::now() < end && !allEnded();) {
        // Players take turns of at most 100 ms, so no single one holds up the rest.
        for (Player* player : players) player->session->waitForExit(std::chrono::milliseconds(100));
    }
    for (const Player* player : players) {
        ASSERT_TRUE(player->session->exited()) << player->session->screenText();
        EXPECT_EQ(player->session->exitCode(), 0) << player->session->screenText();
    }
}

std::string heard(const Player& player) {
    return player.game.exists(HeardName) ? player.game.read(HeardName) : "(nothing)";
}

std::string dosboxLog(const Player& player) {
    // Below the XDG_STATE_HOME that playerOptions sets.
    fs::path log = player.own.path() / "state/korbot-setup/dosbox.log";
    return fs::exists(log) ? "DOSBox said:\n" + player.own.read("state/korbot-setup/dosbox.log") : "no DOSBox log";
}

}  // namespace e2e
