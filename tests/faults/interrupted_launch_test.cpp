// Save & Launch KOR-BOT stopped or failing at the worst moments, in the real program on a
// terminal: once the program has ended, or at the latest once it has started again and been
// left, the game directory holds what it held before the launch (the settings file aside).
#include "launch_rig.h"
#include "loop_disk.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

namespace {

using namespace faults::rig;
namespace rig = faults::rig;
using faults::DiskKind;

enum class Fault {
    KillDuringExtraction,
    KillDuringGame,
    HangUpDuringGame,
    TerminateDuringGame,
    CtrlCBeforeTheGame,  // at the network prompt; during the modem joke of a local game
    NoExecuteBit,
    WindowsProgram,
    DiskFull,  // at each write in turn
    DiskFilledByTheGame,
};

struct FaultCase {
    const char* name;
    Fault fault;
};

void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

// The disk the game directory is on: the machine's own, or one whose file times are coarse.
struct DiskCase {
    const char* name;
    std::optional<DiskKind> kind;
};
void PrintTo(const DiskCase& disk, std::ostream* out) { *out << disk.name; }
constexpr DiskCase MachineDisk[] = {{"MachineDisk", std::nullopt}};
constexpr DiskCase CoarseClockDisks[] = {{"Ext4SmallInodes", DiskKind::Ext4SmallInodes}, {"ExFat", DiskKind::ExFat}};

constexpr GameSetup Games[] = {
    {"Local", false, false}, {"LocalAllMaps", false, true}, {"Network", true, false}, {"NetworkAllMaps", true, true}};

constexpr FaultCase Faults[] = {
    {"KillDuringExtraction", Fault::KillDuringExtraction}, {"KillDuringGame", Fault::KillDuringGame},
    {"HangUpDuringGame", Fault::HangUpDuringGame},         {"TerminateDuringGame", Fault::TerminateDuringGame},
    {"CtrlCBeforeTheGame", Fault::CtrlCBeforeTheGame},     {"NoExecuteBit", Fault::NoExecuteBit},
    {"WindowsProgram", Fault::WindowsProgram},             {"DiskFull", Fault::DiskFull},
    {"DiskFilledByTheGame", Fault::DiskFilledByTheGame},
};

// A game that ends at once, noting how many blocks of the disk are in use while it runs.
const std::string QuickGame = "#!/bin/sh\necho $$ > ../GAME.PID\nstat -f -c '%b %f' . > ../BLOCKS\n";

// A game whose save takes every block left: putting COMMIT.DAT back then needs the room of the
// files the launch made.
const std::string SavingGame = "#!/bin/sh\necho $$ > ../GAME.PID\ncat /dev/zero > GAME0.SAV 2>/dev/null\nexit 0\n";
const char* const GameSave = "GAME0.SAV";

int blocksInUse(const fs::path& directory) {
    struct statvfs disk {};
    statvfs(directory.c_str(), &disk);
    return static_cast<int>(disk.f_blocks - disk.f_bfree);
}

class LaunchInterrupted : public testing::TestWithParam<std::tuple<GameSetup, FaultCase, DiskCase>> {
public:
    void SetUp() override {
        fs::create_directory(game);
        if (std::optional<DiskKind> kind = std::get<2>(GetParam()).kind) {
            std::string why = disk.mount(*kind, scratch.path() / "disk.img", game);
            if (!why.empty()) GTEST_SKIP() << why;
        }
        // A disk of its own, in a mount namespace of this test's own that ends with it.
        smallDisk = (fault() == Fault::DiskFull || fault() == Fault::DiskFilledByTheGame) && unshare(CLONE_NEWNS) == 0 &&
                    mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    mount("tmpfs", game.c_str(), "tmpfs", 0, "size=16m") == 0;
        if (fault() == Fault::DiskFilledByTheGame && !smallDisk) GTEST_SKIP() << "no disk of its own for the game to fill";
        populate();
        if (fault() == Fault::DiskFilledByTheGame) {
            // Room for the launch, all levels included, and for the first part of the save.
            std::string size = "size=" + std::to_string((blocksInUse(game) + 256) * 4) + "k";
            ASSERT_EQ(mount("tmpfs", game.c_str(), "tmpfs", MS_REMOUNT, size.c_str()), 0) << size;
        }
    }

    // The game directory as the user has it before the launch.
    void populate() {
        const GameSetup& setup = std::get<0>(GetParam());
        const std::string& gameStandIn = fault() == Fault::DiskFull              ? QuickGame
                                         : fault() == Fault::DiskFilledByTheGame ? SavingGame
                                                                                 : EndlessGame;
        rig::populate(game, setup, gameStandIn, extractor(), fault() == Fault::CtrlCBeforeTheGame && !setup.network);
        const char* program = setup.network ? "COMMIT.EXE" : "DUKE3D.EXE";
        if (fault() == Fault::NoExecuteBit) fs::permissions(game / program, fs::perms(0644));
        if (fault() == Fault::WindowsProgram) writeFile(game / program, windowsProgram(), fs::perms(0755));
    }

    Fault fault() const { return std::get<1>(GetParam()).fault; }

    // Our extractor; for a kill during the extraction it stops after the last one has extracted.
    std::string extractor() const {
        if (fault() != Fault::KillDuringExtraction) return rig::extractor();
        const char* last = std::get<0>(GetParam()).allMaps ? "*.MAP" : "E1L1.MAP";
        return rig::extractor("if [ \"$2\" = '" + std::string(last) + "' ]; then echo $$ > ../EXTRACTOR.PID; exec sleep 600; fi\n");
    }

    static std::string windowsProgram() {
        std::string bytes(128, '\0');
        bytes.replace(0, 2, "MZ");
        bytes[0x3C] = 64;
        bytes.replace(64, 4, std::string("PE\0\0", 4));
        return bytes;
    }

    // After a launch that failed with a message, KOR-BOT.MAP and KOR-BOT.CON may stay, as
    // they always have: they are the files the launch was making.
    Contents contents(bool afterAFailure = false) const {
        return afterAFailure ? contentsOf(game, {"KOR-BOT.MAP", "KOR-BOT.CON"}) : contentsOf(game);
    }

    // The directory after the launch; what the game saved is the user's and stays.
    Contents contentsAfterTheGame() const {
        Contents found = contents();
        if (fault() == Fault::DiskFilledByTheGame) {
            EXPECT_EQ(found.files.erase(GameSave), 1u) << "the game's save";
        }
        return found;
    }

    std::unique_ptr<e2e::TerminalSession> start() const { return rig::start(game); }

    // Writes beyond the limit fail as on a full disk, instead of ending the writer.
    std::unique_ptr<e2e::TerminalSession> startWithFileSizeLimit(int blocks) const {
        return std::make_unique<e2e::TerminalSession>(
            game, std::vector<std::string>{"/bin/sh", "-c", "trap '' XFSZ; ulimit -f \"$1\" && exec \"$0\"",
                                           KORBOT_SETUP_PROGRAM, std::to_string(blocks)});
    }

    // The process number a stand-in left beside the game directory, once it is there.
    bool waitForProcess(e2e::TerminalSession& session, const char* file) const {
        return session.waitUntil([&] {
            std::ifstream in(scratch.path() / file);
            int pid = 0;
            return static_cast<bool>(in >> pid) && pid > 0;
        });
    }

    void TearDown() override {
        if (smallDisk) umount2(game.c_str(), MNT_DETACH);
    }

    testing_support::ScratchDirectory scratch;
    const fs::path game = scratch.path() / "GAME";
    bool smallDisk = false;
    faults::LoopDisk disk;
};

// The process whose number is in `file` has ended (it may wait to be reaped).
bool processEnded(const fs::path& file) {
    std::ifstream pidFile(file);
    int pid = 0;
    return pidFile >> pid && pid > 0 && !processRuns(pid);
}

TEST_P(LaunchInterrupted, LeavesTheGameDirectoryAsItWas) {
    const GameSetup& setup = std::get<0>(GetParam());
    if (fault() == Fault::DiskFull) {
        // On a disk of its own: how many blocks a launch that goes through takes at most, then
        // a disk that fills one block sooner each time, down to one with no block free. Where
        // no disk can be mounted, a file size limit (in 512-byte blocks) does the same for
        // each file, from none up to one that every file fits.
        int needed = 8;
        if (smallDisk) {
            const int used = blocksInUse(game);
            {
                auto session = start();
                ASSERT_TRUE(waitForMainMenu(*session)) << session->screenText();
                EXPECT_EQ(launchThrough(*session), std::vector<std::string>{});
            }
            std::ifstream blocks(scratch.path() / "BLOCKS");
            int total = 0, free = 0;
            ASSERT_TRUE(blocks >> total >> free);
            needed = total - free - used + 2;  // and a journal being replaced
        }
        for (int room = needed; room >= 0; --room) {
            SCOPED_TRACE("blocks free: " + std::to_string(room));
            for (const auto& entry : fs::directory_iterator(game)) fs::remove_all(entry.path());
            fs::remove(scratch.path() / "GAME.PID");
            ASSERT_TRUE(!smallDisk || mount("tmpfs", game.c_str(), "tmpfs", MS_REMOUNT, "size=16m") == 0);
            populate();
            const Contents before = contents();
            std::string size = "size=" + std::to_string((blocksInUse(game) + room) * 4) + "k";
            ASSERT_TRUE(!smallDisk || mount("tmpfs", game.c_str(), "tmpfs", MS_REMOUNT, size.c_str()) == 0) << size;
            bool started, failed;
            {
                auto session = smallDisk ? start() : startWithFileSizeLimit(room);
                ASSERT_TRUE(waitForMainMenu(*session)) << session->screenText();
                std::vector<std::string> shown = launchThrough(*session);
                ASSERT_TRUE(session->exited()) << session->screenText();
                started = fs::exists(scratch.path() / "GAME.PID");
                // Either the game ran, or a message said why not; on a disk too full for the settings
                // a message says so first, and the launch goes on.
                std::vector<std::string> reasons = shown;
                std::erase(reasons, std::string("Settings could not be saved."));
                EXPECT_TRUE(started || reasons.size() == 1) << testing::PrintToString(shown) << session->screenText();
                failed = !shown.empty();
                EXPECT_EQ(contents(failed), before);
            }
            auto session = start();
            ASSERT_TRUE(waitForMainMenu(*session)) << session->screenText();
            session->pressKey(VTERM_KEY_ESCAPE);
            ASSERT_TRUE(session->waitForText("before exiting?")) << session->screenText();
            session->pressKey(VTERM_KEY_DOWN);
            session->pressKey(VTERM_KEY_ENTER);
            ASSERT_TRUE(session->waitForExit()) << session->screenText();
            EXPECT_EQ(contents(failed), before);
            // With room for everything the game runs; with none, the launch stops and says so.
            if (room == needed) {
                EXPECT_TRUE(started);
            }
            if (room == 0) {
                EXPECT_FALSE(started);
                EXPECT_TRUE(failed);
            }
        }
        return;
    }
    const Contents before = contents();
    {
        auto session = start();
        e2e::TerminalSession& s = *session;
        ASSERT_TRUE(waitForMainMenu(s)) << s.screenText();
        s.pressKey(VTERM_KEY_UP);  // from the first item round to the last
        ASSERT_TRUE(s.waitForRowText(24, "Save the current setup and play the KOR-BOT")) << s.screenText();
        s.pressKey(VTERM_KEY_ENTER);

        bool gameStarts = fault() == Fault::KillDuringGame || fault() == Fault::HangUpDuringGame ||
                          fault() == Fault::TerminateDuringGame || fault() == Fault::DiskFilledByTheGame;
        if (setup.network && fault() != Fault::KillDuringExtraction) {
            ASSERT_TRUE(s.waitForText("Press a key to start searching for network-players...")) << s.screenText();
            if (fault() == Fault::CtrlCBeforeTheGame) s.sendBytes("\x03");
            else s.pressKey(VTERM_KEY_ENTER);
        } else if (fault() == Fault::CtrlCBeforeTheGame) {
            ASSERT_TRUE(s.waitForText("KOR-BOT Device Driver Version 3.0")) << s.screenText();
            s.sendBytes("\x03");
        }
        int expectedEnd = 0;
        switch (fault()) {
        case Fault::KillDuringExtraction:
            ASSERT_TRUE(waitForProcess(s, "EXTRACTOR.PID")) << s.screenText();
            kill(-s.pid(), SIGKILL);  // the program and everything it started
            expectedEnd = -SIGKILL;
            break;
        case Fault::KillDuringGame:
            ASSERT_TRUE(waitForProcess(s, "GAME.PID")) << s.screenText();
            kill(-s.pid(), SIGKILL);
            expectedEnd = -SIGKILL;
            break;
        case Fault::HangUpDuringGame:
        case Fault::TerminateDuringGame:
            ASSERT_TRUE(waitForProcess(s, "GAME.PID")) << s.screenText();
            expectedEnd = fault() == Fault::HangUpDuringGame ? SIGHUP : SIGTERM;
            s.sendSignal(expectedEnd);
            if (fault() == Fault::TerminateDuringGame) {
                // The user's Ctrl-C once the signal has reached the game, while the launch ends
                // it and cleans up, cuts nothing short, nor changes how the program ends.
                ASSERT_TRUE(s.waitUntil([&] { return processEnded(scratch.path() / "GAME.PID"); })) << s.screenText();
                s.sendBytes("\x03");
            }
            expectedEnd = -expectedEnd;
            break;
        case Fault::CtrlCBeforeTheGame:
            expectedEnd = -SIGINT;
            break;
        case Fault::DiskFilledByTheGame:
            break;
        case Fault::DiskFull:  // above
        case Fault::NoExecuteBit:
        case Fault::WindowsProgram: {
            std::string message = std::string(setup.network ? "COMMIT.EXE" : "DUKE3D.EXE") + " could not be started.";
            ASSERT_TRUE(s.waitForText(message)) << s.screenText();
            s.pressKey(VTERM_KEY_ENTER);
            break;
        }
        }
        ASSERT_TRUE(s.waitForExit()) << s.screenText();
        // What was killed with it must be gone too: while it lives, it holds the game directory.
        ASSERT_TRUE(waitForGroupToEnd(s.pid()));
        EXPECT_EQ(s.exitCode(), expectedEnd);
        EXPECT_EQ(fs::exists(scratch.path() / "GAME.PID"), gameStarts) << "whether the game started";
        if (expectedEnd != -SIGKILL) {
            EXPECT_FALSE(s.altScreen());
            EXPECT_TRUE(e2e::sameTerminalModes(s.initialModes(), s.terminalModes()));
            EXPECT_EQ(contentsAfterTheGame(), before);
        }
    }
    {
        // What no handler could put right, the next start does before the main menu.
        auto session = start();
        e2e::TerminalSession& s = *session;
        ASSERT_TRUE(waitForMainMenu(s)) << s.screenText();
        s.pressKey(VTERM_KEY_ESCAPE);
        ASSERT_TRUE(s.waitForText("before exiting?")) << s.screenText();
        s.pressKey(VTERM_KEY_DOWN);  // from Yes to No
        s.pressKey(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.waitForExit()) << s.screenText();
        EXPECT_EQ(s.exitCode(), 0);
        EXPECT_EQ(contentsAfterTheGame(), before);
    }
}

std::string rowName(const testing::TestParamInfo<LaunchInterrupted::ParamType>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Matrix, LaunchInterrupted,
                         testing::Combine(testing::ValuesIn(Games), testing::ValuesIn(Faults), testing::ValuesIn(MachineDisk)),
                         rowName);

// Where file times count whole seconds (or 10 ms), the files a launch made are still known as its own.
constexpr FaultCase Interruptions[] = {
    {"KillDuringExtraction", Fault::KillDuringExtraction}, {"KillDuringGame", Fault::KillDuringGame},
    {"HangUpDuringGame", Fault::HangUpDuringGame},         {"TerminateDuringGame", Fault::TerminateDuringGame},
    {"CtrlCBeforeTheGame", Fault::CtrlCBeforeTheGame}};

INSTANTIATE_TEST_SUITE_P(CoarseClocks, LaunchInterrupted,
                         testing::Combine(testing::ValuesIn(Games), testing::ValuesIn(Interruptions), testing::ValuesIn(CoarseClockDisks)),
                         [](const auto& info) { return std::string(std::get<2>(info.param).name) + "_" + rowName(info); });

}  // namespace
