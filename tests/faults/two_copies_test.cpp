// Two copies of the program in one game directory: the second is refused before it touches
// anything, also once the first has been killed while its game still runs, on every kind of
// disk a game directory lives on. And what a killed copy left outside the game directory.
#include "game_directory.h"
#include "launch_rig.h"
#include "loop_disk.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace faults::rig;
using faults::DiskKind;

const std::string Refusal = "korbot-setup: another korbot-setup is using this game directory\n";

struct DiskCase {
    const char* name;
    std::optional<DiskKind> kind;  // none: the test's own folder, on the machine's disk
};

void PrintTo(const DiskCase& disk, std::ostream* out) { *out << disk.name; }

constexpr DiskCase Disks[] = {{"MachineDisk", std::nullopt}, {"Tmpfs", DiskKind::Tmpfs}, {"Ext4", DiskKind::Ext4},
                              {"ExFat", DiskKind::ExFat},       {"Fat", DiskKind::Fat}};

class TwoCopies : public testing::TestWithParam<DiskCase> {
public:
    void SetUp() override {
        fs::create_directory(game);
        if (GetParam().kind) {
            std::string why = disk.mount(*GetParam().kind, scratch.path() / "disk.img", game);
            if (!why.empty()) GTEST_SKIP() << why;
        }
        populate(game, {"Local", false, false}, EndlessGame);
    }

    // A second start, with no terminal: refused before it looks for one. What it touched.
    std::vector<std::string> expectRefused() {
        faults::AccessWatch watch(game, "");
        e2e::PlainRun second = e2e::runWithoutTerminal(game, {KORBOT_SETUP_PROGRAM});
        EXPECT_EQ(second.exitCode, 1);
        EXPECT_EQ(second.standardError, Refusal);
        EXPECT_EQ(second.standardOutput, "");
        std::vector<std::string> touched;
        for (const std::string& name : watch.touched()) {
            if (name != "(the folder itself)") touched.push_back(name);  // the lock is taken on it
        }
        return touched;
    }

    testing_support::ScratchDirectory scratch;
    const fs::path game = scratch.path() / "GAME";
    faults::LoopDisk disk;
};

TEST_P(TwoCopies, TheSecondIsRefusedWhileTheFirstOrItsGameRuns) {
    const Contents before = contentsOf(game);
    // Started from a shell that stays, as from the user's: the program is no session leader,
    // whose end would hang up its game.
    e2e::TerminalSession first(game, {"/bin/sh", "-c", "\"$0\"; exec sleep 600", KORBOT_SETUP_PROGRAM});
    ASSERT_TRUE(waitForMainMenu(first)) << first.screenText();
    EXPECT_EQ(expectRefused(), std::vector<std::string>{});

    first.pressKey(VTERM_KEY_UP);
    ASSERT_TRUE(first.waitForRowText(24, "Save the current setup and play the KOR-BOT")) << first.screenText();
    first.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(first.waitUntil([&] { return fs::exists(scratch.path() / "GAME.PID"); })) << first.screenText();
    const Contents whileTheGameRuns = contentsOf(game);
    EXPECT_EQ(expectRefused(), std::vector<std::string>{});
    // A killed program's game still holds the directory.
    const pid_t program = childOf(first.pid());
    ASSERT_GT(program, 0);
    kill(program, SIGKILL);
    ASSERT_TRUE(first.waitUntil([&] { return !processRuns(program); }));
    EXPECT_EQ(expectRefused(), std::vector<std::string>{});
    EXPECT_EQ(contentsOf(game), whileTheGameRuns);

    // Once the game has gone, the lock has too, and the next start puts the directory right.
    kill(-first.pid(), SIGKILL);
    ASSERT_TRUE(waitForGroupToEnd(first.pid()));
    EXPECT_EQ(startAndLeave(game), std::vector<std::string>{});
    EXPECT_EQ(contentsOf(game), before);
}

TEST_P(TwoCopies, OfTwoStartsAtOnceOneIsRefused) {
    e2e::SessionOptions options;
    options.separateStandardError = true;
    auto one = start(game, options);
    auto other = start(game, options);
    auto refused = [](e2e::TerminalSession& s) { return s.exited(); };
    auto settled = [](e2e::TerminalSession& s) {
        return s.exited() || s.rowText(24).find("Setup Difficulty and other options") != std::string::npos;
    };
    ASSERT_TRUE(one->waitUntil([&] { return settled(*one); })) << one->screenText();
    ASSERT_TRUE(other->waitUntil([&] { return settled(*other); })) << other->screenText();
    ASSERT_NE(refused(*one), refused(*other)) << one->screenText() << other->screenText();
    e2e::TerminalSession& loser = refused(*one) ? *one : *other;
    e2e::TerminalSession& winner = refused(*one) ? *other : *one;
    EXPECT_EQ(loser.exitCode(), 1);
    EXPECT_EQ(loser.standardError(), Refusal);
    EXPECT_FALSE(loser.altScreen());
    EXPECT_EQ(loser.output(), "");  // not even the terminal was touched
    EXPECT_TRUE(waitForMainMenu(winner)) << winner.screenText();
}

// What a copy killed while DOSBox ran left in the temporary directory goes at the next start;
// the folder of a copy that still runs stays.
TEST(KilledCopy, ItsDosboxFolderGoesAtTheNextStart) {
    testing_support::ScratchDirectory scratch;
    fs::create_directory(scratch.path() / "tmp");
    fs::create_directory(scratch.path() / "GAME");
    pid_t ended = fork();
    if (ended == 0) _exit(0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const fs::path left = scratch.path() / "tmp" / ("korbot-dosbox-" + std::to_string(ended) + "-Ab12Cd");
    const fs::path running = scratch.path() / "tmp" / ("korbot-dosbox-" + std::to_string(getpid()) + "-Ab12Cd");
    for (const fs::path& folder : {left, running}) {
        fs::create_directory(folder);
        writeFile(folder / "korbot.conf", "[autoexec]\n");
        writeFile(folder / "STATUS.TXT", "");
    }
    e2e::SessionOptions options;
    options.environment = {"TMPDIR=" + (scratch.path() / "tmp").string()};
    auto session = start(scratch.path() / "GAME", options);
    ASSERT_TRUE(waitForMainMenu(*session)) << session->screenText();
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(running / "korbot.conf"));
}

INSTANTIATE_TEST_SUITE_P(Disks, TwoCopies, testing::ValuesIn(Disks), [](const auto& info) { return info.param.name; });

}  // namespace
