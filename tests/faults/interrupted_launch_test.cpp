// Save & Launch KOR-BOT stopped or failing at the worst moments, in the real program on a
// terminal: once the program has ended, or at the latest once it has started again and been
// left, the game directory holds what it held before the launch (the settings file aside).
#include "e2e/terminal_session.h"
#include "group_file.h"
#include "map_builder/map_builder.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <fstream>
#include <map>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct GameSetup {
    const char* name;
    bool network;
    bool allMaps;
};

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

void PrintTo(const GameSetup& setup, std::ostream* out) { *out << setup.name; }
void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

constexpr GameSetup Games[] = {
    {"Local", false, false}, {"LocalAllMaps", false, true}, {"Network", true, false}, {"NetworkAllMaps", true, true}};

constexpr FaultCase Faults[] = {
    {"KillDuringExtraction", Fault::KillDuringExtraction}, {"KillDuringGame", Fault::KillDuringGame},
    {"HangUpDuringGame", Fault::HangUpDuringGame},         {"TerminateDuringGame", Fault::TerminateDuringGame},
    {"CtrlCBeforeTheGame", Fault::CtrlCBeforeTheGame},     {"NoExecuteBit", Fault::NoExecuteBit},
    {"WindowsProgram", Fault::WindowsProgram},             {"DiskFull", Fault::DiskFull},
    {"DiskFilledByTheGame", Fault::DiskFilledByTheGame},
};

const std::string CommitData = "[Commit]\r\nCOMMTYPE = 1\r\nSOCKETNUMBER = 34889\r\nNUMPLAYERS = 2\r\n";
const std::string GameConfig = "[Comm Setup]\r\nPlayerName = \"Someone\"\r\nComPort = 2\r\n";

// A game that runs until it is stopped, leaving its process number beside the game directory.
const std::string EndlessGame = "#!/bin/sh\necho $$ > ../GAME.PID\nexec sleep 600\n";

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

std::string mapBytes(int32_t tag) {
    map_builder::Map map;
    map_builder::addRoom(map, 0, 0, 2048, 2048, 0, -16384);
    map.startX = tag;
    map.sprites.push_back(map_builder::sprite(1405, 512, 512));
    return map_builder::encode(map);
}

void writeFile(const fs::path& path, const std::string& bytes, fs::perms mode = fs::perms(0644)) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    fs::permissions(path, mode);
}

// Names, bytes and modes: what the user would find changed.
struct Entry {
    std::string bytes;
    fs::perms mode;
    bool operator==(const Entry&) const = default;
};
struct Contents {
    std::map<std::string, Entry> files;
    bool operator==(const Contents&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Contents& contents) {
    for (const auto& [name, entry] : contents.files) {
        out << name << " (" << entry.bytes.size() << " bytes, mode " << std::oct << static_cast<int>(entry.mode) << std::dec << ") ";
    }
    return out;
}

class LaunchInterrupted : public testing::TestWithParam<std::tuple<GameSetup, FaultCase>> {
public:
    void SetUp() override {
        fs::create_directory(game);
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
        std::vector<group_file::Member> levels;
        int episodeLevels[] = {8, 11, 11, 11};
        for (int episode = 1; episode <= 4; ++episode) {
            for (int level = 1; level <= episodeLevels[episode - 1]; ++level) {
                levels.push_back({"E" + std::to_string(episode) + "L" + std::to_string(level) + ".MAP", mapBytes(episode * 100 + level)});
            }
        }
        ASSERT_TRUE(group_file::writeGroup((game / "DUKE3D.GRP").string(), levels));
        writeFile(game / "KOR-BOT.GRP", "the add-on's group");
        writeFile(game / "KOR-BOT.CTP", "define KORBOT %KORBOTSTRENGTH%\r\n");
        writeFile(game / "DUKE3D.CFG", GameConfig);
        writeFile(game / "COMMIT.DAT", CommitData);
        // Already on disk, so never extracted, patched or deleted.
        writeFile(game / "E2L3.MAP", mapBytes(7));
        writeFile(game / "GRPUNPAK.EXE", extractor(), fs::perms(0755));
        const char* program = setup.network ? "COMMIT.EXE" : "DUKE3D.EXE";
        const std::string& gameStandIn = fault() == Fault::DiskFull              ? QuickGame
                                         : fault() == Fault::DiskFilledByTheGame ? SavingGame
                                                                                 : EndlessGame;
        writeFile(game / "DUKE3D.EXE", gameStandIn, fs::perms(0755));
        writeFile(game / "COMMIT.EXE", gameStandIn, fs::perms(0755));
        if (fault() == Fault::NoExecuteBit) fs::permissions(game / program, fs::perms(0644));
        if (fault() == Fault::WindowsProgram) writeFile(game / program, windowsProgram(), fs::perms(0755));

        settings::restoreDefaults();
        settings::rebuildPriorityList();
        settings::value(settings::GameType) = setup.network ? 9 : 6;
        settings::value(settings::AllStandardMaps) = setup.allMaps ? 1 : 0;
        settings::value(settings::ModemJoke) = fault() == Fault::CtrlCBeforeTheGame && !setup.network ? 1 : 0;
        fs::current_path(game);
        settings::saveSettings();
        fs::current_path(scratch.path());
    }

    Fault fault() const { return std::get<1>(GetParam()).fault; }

    // Our extractor; for a kill during the extraction it stops after the last one has extracted.
    std::string extractor() const {
        std::string script = "#!/bin/sh\n'" KORBOT_GRPUNPAK "' \"$@\"\n";
        if (fault() == Fault::KillDuringExtraction) {
            const char* last = std::get<0>(GetParam()).allMaps ? "*.MAP" : "E1L1.MAP";
            script += "if [ \"$2\" = '" + std::string(last) + "' ]; then echo $$ > ../EXTRACTOR.PID; exec sleep 600; fi\n";
        }
        return script;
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
        Contents found;
        for (const auto& entry : fs::directory_iterator(game)) {
            std::string name = entry.path().filename().string();
            if (name == "KOR-BOT.SET" || (afterAFailure && (name == "KOR-BOT.MAP" || name == "KOR-BOT.CON"))) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            found.files[name] = {std::string(std::istreambuf_iterator<char>(in), {}), entry.status().permissions()};
        }
        return found;
    }

    // The directory after the launch; what the game saved is the user's and stays.
    Contents contentsAfterTheGame() const {
        Contents found = contents();
        if (fault() == Fault::DiskFilledByTheGame) {
            EXPECT_EQ(found.files.erase(GameSave), 1u) << "the game's save";
        }
        return found;
    }

    std::unique_ptr<e2e::TerminalSession> start() const {
        return std::make_unique<e2e::TerminalSession>(game, std::vector<std::string>{KORBOT_SETUP_PROGRAM});
    }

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
};

// The process whose number is in `file` has ended (it may wait to be reaped).
bool processEnded(const fs::path& file) {
    std::ifstream pidFile(file);
    int pid = 0;
    if (!(pidFile >> pid) || pid <= 0) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    std::size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'Z';
}

bool waitForMainMenu(e2e::TerminalSession& s) {
    return s.waitForRowText(6, "Main Menu") && s.waitForRowText(24, "Setup Difficulty and other options for the KOR-BOT");
}

// Every message a launch that cannot go on may show.
constexpr const char* FailureMessages[] = {
    "The game directory cannot be written.", "Map file E1L1.MAP could not be found.", "Error creating map file",
    "Error reading map file", "Error creating control file KOR-BOT.CON", "Could not back up COMMIT.DAT.",
    "Error writing KOR-BOT.INI", "Error writing COMMIT.DAT", "could not be started.", "Settings could not be saved.",
    "Error deleting"};

// Save & Launch, and on through whatever comes until the program has ended: the launcher's
// prompt is answered, a message closed, the main menu left without saving. The messages shown.
std::vector<std::string> launchThrough(e2e::TerminalSession& s) {
    std::vector<std::string> shown;
    s.pressKey(VTERM_KEY_UP);
    if (!s.waitForRowText(24, "Save the current setup and play the KOR-BOT")) return {"(no Save & Launch) " + s.screenText()};
    s.pressKey(VTERM_KEY_ENTER);
    for (int step = 0; step < 6 && !s.waitForExit(50ms); ++step) {
        std::string message;
        s.waitUntil([&] {
            for (const char* known : FailureMessages) {
                if (s.rowText(11).find(known) != std::string::npos) message = known;
            }
            return !message.empty() || s.screenContains("Press a key to start") || s.screenContains("before exiting?") ||
                   s.rowText(24).find("Save the current setup") != std::string::npos || s.exited();
        });
        if (!message.empty()) {
            shown.push_back(message);
            s.pressKey(VTERM_KEY_ENTER);
            s.waitUntil([&] { return s.rowText(11).find(message) == std::string::npos; });
        } else if (s.screenContains("Press a key to start")) {
            s.pressKey(VTERM_KEY_ENTER);
            s.waitUntil([&] { return !s.screenContains("Press a key to start"); });
        } else if (s.screenContains("before exiting?")) {
            s.pressKey(VTERM_KEY_DOWN);  // from Yes to No
            s.pressKey(VTERM_KEY_ENTER);
        } else if (!s.exited()) {
            s.pressKey(VTERM_KEY_ESCAPE);  // the main menu is back
            s.waitForText("before exiting?");
        }
    }
    return shown;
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

INSTANTIATE_TEST_SUITE_P(Matrix, LaunchInterrupted, testing::Combine(testing::ValuesIn(Games), testing::ValuesIn(Faults)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
