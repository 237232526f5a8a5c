#include "game_directory.h"

#include "generate/commands.h"
#include "platform/files/dos_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using launch::testing::installStandIn;
using launch::testing::recordedRuns;

// Not in the writer's layout, so that a COMMIT.DAT the launcher has rewritten is told apart.
const std::string UntouchedCommitData =
    "; our launcher's setup\r\n[Commit]\r\nCOMMTYPE=1\r\n  NUMPLAYERS   =  2\r\nSOCKETNUMBER = 34889\r\n"
    "CONNECTTYPE = 0\r\n";

// A game that runs until it is stopped; it leaves its process number beside the game directory.
const char* const EndlessGame = "echo $$ > ../GAME.PID; exec sleep 600";

class GameInProgress : public faults::GameDirectory {
public:
    void multiplayer() {
        settings::value(settings::GameType) = 9;
        faults::writeFile("DUKE3D.CFG", "[Comm Setup]\r\nPlayerName = \"Someone\"\r\n");
        faults::writeFile("COMMIT.DAT", UntouchedCommitData);
    }

    // "Save & Launch KOR-BOT" in a child process of its own group, as the program would run it;
    // the child's exit code 0 says the command returned -1.
    pid_t launchInChild() {
        pid_t child = fork();
        if (child == 0) {
            setpgid(0, 0);
            platform::headless::pushKeys({platform::headless::Space});  // the launcher's prompt
            _exit(generate::saveAndLaunch() == -1 ? 0 : 1);
        }
        setpgid(child, child);
        return child;
    }

    // The game's process number once it runs; 0 when it did not start in time.
    pid_t waitForGame() {
        for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
            std::ifstream file(outside / "GAME.PID");
            pid_t pid = 0;
            if (file >> pid && pid > 0) return pid;
            std::this_thread::sleep_for(10ms);
        }
        return 0;
    }
};

// User and system CPU time of a running process, in clock ticks.
long cpuTicks(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::vector<std::string> values{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
    return values.size() > 12 ? std::stol(values[11]) + std::stol(values[12]) : -1;
}

TEST_F(GameInProgress, KilledDuringANetworkGameTheNextLaunchPutsCommitDataBack) {
    multiplayer();
    installStandIn("COMMIT.EXE", EndlessGame);
    pid_t program = launchInChild();
    ASSERT_GT(waitForGame(), 0);
    kill(-program, SIGKILL);
    int status = 0;
    waitpid(program, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // What the killed run left: the untouched backup and a COMMIT.DAT set up for its game.
    ASSERT_EQ(faults::readFile(platform::dosPath("kor-bot.dat")), UntouchedCommitData);
    ASSERT_NE(faults::readFile(platform::dosPath("COMMIT.DAT")), UntouchedCommitData);

    installStandIn("COMMIT.EXE");
    platform::headless::pushKeys({platform::headless::Space});
    EXPECT_EQ(generate::saveAndLaunch(), -1);

    EXPECT_EQ(faults::readFile(platform::dosPath("COMMIT.DAT")), UntouchedCommitData);
    EXPECT_FALSE(platform::dosFilePresent("kor-bot.dat"));
    std::vector<launch::testing::ProgramRun> runs = recordedRuns();
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().program, "COMMIT.EXE");
    EXPECT_NE(runs.back().seen["COMMIT.DAT"].find("\r\nNUMPLAYERS = 2\r\n"), std::string::npos)
        << runs.back().seen["COMMIT.DAT"];
}

TEST_F(GameInProgress, WaitingForAGameThatDoesNotEndCostsNoProcessorTime) {
    installStandIn("DUKE3D.EXE", EndlessGame);
    pid_t program = launchInChild();
    pid_t game = waitForGame();
    ASSERT_GT(game, 0);

    long before = cpuTicks(program);
    std::this_thread::sleep_for(1s);
    long after = cpuTicks(program);
    int status = 0;
    EXPECT_EQ(waitpid(program, &status, WNOHANG), 0) << "the program did not wait for the game";
    ASSERT_GE(before, 0);
    // A loop that polled would have burnt most of the second; sleeping in wait costs nothing.
    EXPECT_LE(after - before, sysconf(_SC_CLK_TCK) / 10);

    kill(game, SIGTERM);  // the user ends the game
    ASSERT_EQ(waitpid(program, &status, 0), program);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(std::filesystem::exists("KOR-BOT.MAP"));
    EXPECT_FALSE(std::filesystem::exists("KOR-BOT.CON"));
}

}  // namespace
