// A power cut at the moments of a launch, on an ext4 disk of its own: the disk is shut down
// without flushing its journal (what a cut leaves is what had been synced), then unmounted and
// mounted again as after a reboot. After the next start COMMIT.DAT is the user's byte for byte
// and no name the launch made is left; a normal launch after that keeps COMMIT.DAT too.
#include "launch_rig.h"
#include "loop_disk.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <regex>

namespace {

using namespace faults::rig;
using faults::DiskKind;

enum class Moment {
    AfterTheBackup,     // kor-bot.dat made, COMMIT.DAT not yet changed
    AfterCommitChange,  // at the launcher's prompt
    DuringTheGame,
    DuringExtraction,   // GRPUNPAK.EXE has extracted every level and not yet ended
    DuringRewrite,      // half of the levels rewritten for the bots
};

struct CutCase {
    const char* name;
    GameSetup setup;
    Moment moment;
};

void PrintTo(const CutCase& cut, std::ostream* out) { *out << cut.name; }

constexpr GameSetup Modem = {"Modem", true, false};
constexpr GameSetup AllMaps = {"LocalAllMaps", false, true};

constexpr CutCase Cuts[] = {
    {"Modem_AfterTheBackup", Modem, Moment::AfterTheBackup},
    {"Modem_AfterCommitChange", Modem, Moment::AfterCommitChange},
    {"Modem_DuringTheGame", Modem, Moment::DuringTheGame},
    {"LocalAllMaps_DuringExtraction", AllMaps, Moment::DuringExtraction},
    {"LocalAllMaps_DuringRewrite", AllMaps, Moment::DuringRewrite},
    {"LocalAllMaps_DuringTheGame", AllMaps, Moment::DuringTheGame},
};

// Runs until it is stopped while ../ENDLESS is there (beside the disk), else ends at once; the
// extractor likewise with ../STALL.
const std::string GameStandIn = "#!/bin/sh\nif [ -e ../ENDLESS ]; then echo $$ > ../GAME.PID; exec sleep 600; fi\nexit 0\n";
const std::string StallingExtractor =
    extractor("if [ -e ../STALL ] && [ \"$2\" = '*.MAP' ]; then echo $$ > ../EXTRACTOR.PID; exec sleep 600; fi\n");

// The `occurrence`-th call (from 1) in the trace whose line matches `pattern`, as strace's
// when= counts calls of its name; 0 when there is none.
int invocationOf(const fs::path& trace, const std::string& call, const std::regex& pattern, int occurrence) {
    std::ifstream in(trace);
    int calls = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(call + "(", 0) != 0) continue;
        ++calls;
        if (std::regex_search(line, pattern) && --occurrence == 0) return calls;
    }
    return 0;
}

// How many lines of the trace match.
int matches(const fs::path& trace, const std::regex& pattern) {
    std::ifstream in(trace);
    int found = 0;
    for (std::string line; std::getline(in, line);) found += std::regex_search(line, pattern) ? 1 : 0;
    return found;
}

// Whether the process is stopped (by a signal, or for its tracer).
bool stopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    std::size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && (line[end + 2] == 't' || line[end + 2] == 'T');
}

class PowerCut : public testing::TestWithParam<CutCase> {
public:
    void SetUp() override {
        fs::create_directory(game);
        std::string why = disk.mount(DiskKind::Ext4, scratch.path() / "disk.img", game);
        if (!why.empty()) GTEST_SKIP() << why;
        populate(game, GetParam().setup, GameStandIn, StallingExtractor);
        sync();  // the user's files were on the disk long before
        before = contentsOf(game);
    }

    // Where a moment has no sign of its own on the screen or the disk, the launch is stopped
    // just before a call of the program's: found in a traced launch, as strace counts calls.
    std::vector<std::string> stopBefore(const std::string& call, const std::regex& pattern, bool middle) {
        const fs::path trace = scratch.path() / "reference.trace";
        {
            e2e::TerminalSession traced(game, {"/bin/sh", "-c", "exec strace -qq \"$@\"", "strace", "-o", trace.string(),
                                               "-e", "trace=" + call, KORBOT_SETUP_PROGRAM});
            if (!waitForMainMenu(traced)) return {"(no main menu under strace)"};
            std::vector<std::string> shown = launchThrough(traced);
            if (!shown.empty()) return shown;
        }
        int occurrence = middle ? (matches(trace, pattern) + 1) / 2 : 1;
        int invocation = invocationOf(trace, call, pattern, occurrence);
        if (invocation == 0) {
            std::ifstream in(trace);
            return {"(no such call in the trace) " + std::string(std::istreambuf_iterator<char>(in), {}).substr(0, 600)};
        }
        return {"when=" + std::to_string(invocation)};
    }

    testing_support::ScratchDirectory scratch;
    const fs::path game = scratch.path() / "GAME";
    faults::LoopDisk disk;
    Contents before;
};

TEST_P(PowerCut, TheNextStartPutsTheGameDirectoryBack) {
    const CutCase& cut = GetParam();
    std::string call, when;
    if (cut.moment == Moment::AfterTheBackup || cut.moment == Moment::DuringRewrite) {
        // Before KOR-BOT.INI is begun; before half of the levels have been put in place.
        call = cut.moment == Moment::AfterTheBackup ? "openat" : "rename";
        std::regex pattern = cut.moment == Moment::AfterTheBackup ? std::regex(R"(KOR-BOT\.INI.*O_CREAT)") : std::regex("@~a1532d", std::regex::icase);
        std::vector<std::string> found = stopBefore(call, pattern, cut.moment == Moment::DuringRewrite);
        ASSERT_EQ(found.size(), 1u);
        ASSERT_EQ(found[0].rfind("when=", 0), 0u) << testing::PrintToString(found);
        when = found[0];
        ASSERT_EQ(contentsOf(game), before) << "the traced launch";
        sync();  // and long ago too
    }
    writeFile(scratch.path() / (cut.moment == Moment::DuringExtraction ? "STALL" : "ENDLESS"), "");

    std::vector<std::string> command = {KORBOT_SETUP_PROGRAM};
    if (!call.empty()) {
        command = {"/bin/sh", "-c", "exec strace -qq \"$@\"", "strace", "-o", "/dev/null", "-e", "trace=" + call,
                   "-e", "inject=" + call + ":signal=SIGSTOP:" + when, KORBOT_SETUP_PROGRAM};
    }
    e2e::TerminalSession s(game, command);
    ASSERT_TRUE(waitForMainMenu(s)) << s.screenText();
    s.pressKey(VTERM_KEY_UP);
    ASSERT_TRUE(s.waitForRowText(24, "Save the current setup and play the KOR-BOT")) << s.screenText();
    s.pressKey(VTERM_KEY_ENTER);
    bool reached = false;
    switch (cut.moment) {
    case Moment::AfterTheBackup:
    case Moment::DuringRewrite: {
        pid_t program = childOf(s.pid());
        reached = program > 0 && s.waitUntil([&] { return stopped(program); });
        break;
    }
    case Moment::AfterCommitChange:
        reached = s.waitForText("Press a key to start");
        break;
    case Moment::DuringTheGame:
        if (cut.setup.network) {
            ASSERT_TRUE(s.waitForText("Press a key to start")) << s.screenText();
            s.pressKey(VTERM_KEY_ENTER);
        }
        reached = s.waitUntil([&] { return fs::exists(scratch.path() / "GAME.PID"); });
        break;
    case Moment::DuringExtraction:
        reached = s.waitUntil([&] { return fs::exists(scratch.path() / "EXTRACTOR.PID"); });
        break;
    }
    ASSERT_TRUE(reached) << s.screenText();
    ASSERT_TRUE(disk.cutPower());
    // The machine is gone: so is every program on it.
    kill(-s.pid(), SIGKILL);
    ASSERT_TRUE(waitForGroupToEnd(s.pid()));
    ASSERT_TRUE(disk.mountAgain());
    fs::remove(scratch.path() / "ENDLESS");
    fs::remove(scratch.path() / "STALL");

    EXPECT_EQ(startAndLeave(game), std::vector<std::string>{});
    Contents after = contentsOf(game);
    EXPECT_EQ(after.files.count("COMMIT.DAT") ? after.files.at("COMMIT.DAT").bytes : "(none)", CommitData);
    EXPECT_EQ(changes(before, after), "");

    {
        auto next = start(game);
        ASSERT_TRUE(waitForMainMenu(*next)) << next->screenText();
        EXPECT_EQ(launchThrough(*next), std::vector<std::string>{});
        ASSERT_TRUE(next->waitForExit()) << next->screenText();
    }
    after = contentsOf(game);
    EXPECT_EQ(after.files.count("COMMIT.DAT") ? after.files.at("COMMIT.DAT").bytes : "(none)", CommitData);
    EXPECT_EQ(changes(before, after), "");
}

INSTANTIATE_TEST_SUITE_P(Moments, PowerCut, testing::ValuesIn(Cuts), [](const auto& info) { return info.param.name; });

}  // namespace
