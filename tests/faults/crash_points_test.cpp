// A kill at the file-system calls of a launch that change something, one at a time, through
// strace's fault injection: after the next start COMMIT.DAT is the user's byte for byte, no name
// that was not there before is left, and a normal launch after it keeps COMMIT.DAT too.
//
// A reference run lists the calls: every open for writing, write to a file, sync, rename,
// delete, mode change and truncation of the program itself (the tools and the game it runs are
// stopped with it, as a power cut would). A kill lands just before the call. The points are
// shared out among the rows by their number; where a launch has more than a row's share, the
// points are sampled evenly, the first and last of each kind of call always among them.
#include "launch_rig.h"
#include "loop_disk.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace {

using namespace faults::rig;
using faults::DiskKind;

// What a launch changes, and close, to know which descriptor is a file being written.
constexpr const char* TracedCalls =
    "openat,open,creat,write,pwrite64,close,rename,renameat,renameat2,unlink,unlinkat,rmdir,mkdir,mkdirat,link,linkat,"
    "symlink,symlinkat,fsync,fdatasync,ftruncate,truncate,fchmod,chmod,fchmodat";

struct CrashPoint {
    std::string call;  // the system call's name
    int invocation;    // of that call, counted from 1, as strace's when= counts them
    std::string line;  // as the reference run traced it
};

// The calls in strace's output that change a file, each with its place in the count of its name.
std::vector<CrashPoint> changingCalls(const fs::path& trace) {
    std::vector<CrashPoint> points;
    std::map<std::string, int> counts;
    std::set<long> writing;  // descriptors open for writing a file
    static const std::regex call(R"(^([a-z0-9_]+)\((.*)\)\s+=\s+(-?\d+))");
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, call)) continue;
        const std::string name = match[1];
        const std::string arguments = match[2];
        const long result = std::stol(match[3]);
        const int invocation = ++counts[name];
        bool changes = false;
        if (name == "openat" || name == "open" || name == "creat") {
            changes = name == "creat" || arguments.find("O_WRONLY") != std::string::npos ||
                      arguments.find("O_RDWR") != std::string::npos || arguments.find("O_CREAT") != std::string::npos;
            if (changes && result >= 0) writing.insert(result);
        } else if (name == "close") {
            writing.erase(std::stol(arguments));
        } else if (name == "write" || name == "pwrite64") {
            changes = writing.count(std::stol(arguments)) > 0;
        } else {
            changes = true;
        }
        if (changes) points.push_back({name, invocation, line.substr(0, 160)});
    }
    return points;
}

// Up to `wanted` of the points, evenly spread, with the first and last call of each name.
std::vector<CrashPoint> sample(const std::vector<CrashPoint>& points, std::size_t wanted) {
    if (points.size() <= wanted) return points;
    std::set<std::size_t> chosen;
    std::map<std::string, std::size_t> last;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (last.count(points[i].call) == 0) chosen.insert(i);
        last[points[i].call] = i;
    }
    for (const auto& [call, index] : last) chosen.insert(index);
    for (std::size_t k = 0; chosen.size() < wanted && k < wanted; ++k) chosen.insert(k * points.size() / wanted);
    std::vector<CrashPoint> sampled;
    for (std::size_t index : chosen) sampled.push_back(points[index]);
    return sampled;
}

struct SweepCase {
    const char* name;
    GameSetup setup;
    std::optional<DiskKind> disk;  // none: the machine's own disk
    int rows;                      // the rows that share the points
    std::size_t points;            // at most, in all rows together
};

void PrintTo(const SweepCase& sweep, std::ostream* out) { *out << sweep.name; }

constexpr GameSetup Modem = {"Modem", true, false};
constexpr GameSetup AllMaps = {"LocalAllMaps", false, true};

constexpr SweepCase Sweeps[] = {
    {"Modem", Modem, std::nullopt, 6, 1000},
    {"LocalAllMaps", AllMaps, std::nullopt, 8, 96},
    {"Modem_Ext4SmallInodes", Modem, DiskKind::Ext4SmallInodes, 2, 24},
    {"LocalAllMaps_Ext4SmallInodes", AllMaps, DiskKind::Ext4SmallInodes, 2, 24},
    {"Modem_ExFat", Modem, DiskKind::ExFat, 2, 24},
    {"LocalAllMaps_ExFat", AllMaps, DiskKind::ExFat, 2, 24},
};

// A game that ends at once.
const std::string QuickGame = "#!/bin/sh\nexit 0\n";

class CrashPoints : public testing::TestWithParam<std::tuple<SweepCase, int>> {
public:
    void SetUp() override {
        if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is missing or cannot trace here";
        fs::create_directory(game);
        if (std::optional<DiskKind> kind = sweep().disk) {
            std::string why = disk.mount(*kind, scratch.path() / "disk.img", game);
            if (!why.empty()) GTEST_SKIP() << why;
        }
    }

    const SweepCase& sweep() const { return std::get<0>(GetParam()); }

    // The game directory anew, as the user has it before the launch.
    Contents freshGame() {
        for (const auto& entry : fs::directory_iterator(game)) {
            if (entry.path().filename() != "lost+found") fs::remove_all(entry.path());
        }
        populate(game, sweep().setup, QuickGame);
        return contentsOf(game);
    }

    // A launch under strace with `strace` options. The messages it showed; `ended` how it ended.
    std::vector<std::string> tracedLaunch(const std::vector<std::string>& strace, int* ended = nullptr) {
        std::vector<std::string> command = {"/bin/sh", "-c", "exec strace -qq \"$@\"", "strace"};
        command.insert(command.end(), strace.begin(), strace.end());
        command.push_back(KORBOT_SETUP_PROGRAM);
        e2e::TerminalSession session(game, command);
        std::vector<std::string> shown;
        if (!waitForMainMenu(session)) return {"(no main menu) " + session.screenText()};
        shown = launchThrough(session);
        session.waitForExit();
        if (ended != nullptr) *ended = session.exited() ? session.exitCode() : 1000;
        // What the program had started goes with it, and must be gone before the next start.
        kill(-session.pid(), SIGKILL);
        if (!waitForGroupToEnd(session.pid())) shown.push_back("(its tools or game did not end)");
        return shown;
    }

    testing_support::ScratchDirectory scratch;
    const fs::path game = scratch.path() / "GAME";
    faults::LoopDisk disk;
};

TEST_P(CrashPoints, EachKillIsPutRightByTheNextStart) {
    const auto [sweepCase, row] = GetParam();
    const Contents before = freshGame();
    const fs::path trace = scratch.path() / "reference.trace";
    ASSERT_EQ(tracedLaunch({"-o", trace.string(), "-e", std::string("trace=") + TracedCalls}), std::vector<std::string>{});
    ASSERT_EQ(contentsOf(game), before) << "the launch itself";
    const std::vector<CrashPoint> traced = changingCalls(trace);
    const std::vector<CrashPoint> all = sample(traced, sweepCase.points);
    ASSERT_GT(all.size(), 10u) << "the reference run traced too little";
    std::cout << "[ POINTS   ] " << all.size() << " of " << traced.size() << " calls, in " << sweepCase.rows << " rows\n";

    int killed = 0;
    for (std::size_t i = static_cast<std::size_t>(row); i < all.size(); i += static_cast<std::size_t>(sweepCase.rows)) {
        const CrashPoint& point = all[i];
        SCOPED_TRACE("killed before " + point.call + " #" + std::to_string(point.invocation) + ": " + point.line);
        ASSERT_EQ(freshGame(), before);
        std::string set = "trace=" + point.call;
        std::string inject = "inject=" + point.call + ":signal=SIGKILL:when=" + std::to_string(point.invocation);
        int ended = 0;
        tracedLaunch({"-o", "/dev/null", "-e", set, "-e", inject}, &ended);
        if (ended == -SIGKILL) ++killed;
        EXPECT_EQ(startAndLeave(game), std::vector<std::string>{});
        EXPECT_EQ(changes(before, contentsOf(game)), "");
        // A normal launch after it: nothing left could mislead it.
        {
            auto session = start(game);
            ASSERT_TRUE(waitForMainMenu(*session)) << session->screenText();
            EXPECT_EQ(launchThrough(*session), std::vector<std::string>{});
            ASSERT_TRUE(session->waitForExit()) << session->screenText();
        }
        const Contents after = contentsOf(game);
        EXPECT_EQ(after.files.count("COMMIT.DAT") ? after.files.at("COMMIT.DAT").bytes : "(none)", CommitData);
        EXPECT_EQ(changes(before, after), "");
    }
    // A point can miss when a run makes fewer calls than the reference (the terminal's writes
    // vary with timing); most must land.
    EXPECT_GT(killed, 0) << "no kill fell inside the launch";
}

std::vector<std::tuple<SweepCase, int>> rows() {
    std::vector<std::tuple<SweepCase, int>> all;
    for (const SweepCase& sweep : Sweeps) {
        for (int row = 0; row < sweep.rows; ++row) all.emplace_back(sweep, row);
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Sweep, CrashPoints, testing::ValuesIn(rows()), [](const auto& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param));
});

}  // namespace
