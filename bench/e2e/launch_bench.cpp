// Times Save & Launch KOR-BOT in the real program, from the Enter on the menu item to the start
// of the game, for a local game, a modem game and a local game with all 41 standard levels, in a
// game directory on the machine's disk (or under $KORBOT_BENCH_DIR, to try another file system). With strace installed it
// also counts the syncs (fsync, fdatasync, syncfs, sync) made up to the game's start and after it.

#include "group_file.h"
#include "map_builder/map_builder.h"
#include "pty_driver.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Driver;

struct Scenario {
    const char* name;
    int16_t gameType;  // 6 local, 7 modem
    bool allMaps;
};

constexpr Scenario Scenarios[] = {{"local", 6, false}, {"modem", 7, false}, {"local, all maps", 6, true}};
constexpr int Rounds = 7;
constexpr const char* StartedMark = "GAME-STARTED";

void writeFile(const fs::path& path, const std::string& bytes, fs::perms mode = fs::perms(0644)) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    std::error_code ignored;  // FAT keeps no modes, and through FUSE refuses to change them
    fs::permissions(path, mode, ignored);
}

std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The 41 levels: the game's own where the real game files ($KORBOT_REALDATA, else
// ../shared/realdata beside the sources) have them, else built ones of a size like theirs.
std::vector<group_file::Member> levels() {
    const char* realData = std::getenv("KORBOT_REALDATA");
    const fs::path real = (realData != nullptr ? fs::path(realData) : fs::path(KORBOT_SOURCE_DIR) / "../shared/realdata") /
                          "original_atomic";
    std::vector<group_file::Member> found;
    const int counts[] = {8, 11, 11, 11};
    for (int episode = 1; episode <= 4; ++episode) {
        for (int level = 1; level <= counts[episode - 1]; ++level) {
            std::string name = "E" + std::to_string(episode) + "L" + std::to_string(level) + ".MAP";
            if (fs::exists(real / name)) {
                found.push_back({name, readWhole(real / name)});
                continue;
            }
            map_builder::Map map;
            for (int room = 0; room < 120; ++room) map_builder::addRoom(map, room * 4096, 0, room * 4096 + 2048, 2048, 0, -16384);
            for (int sprite = 0; sprite < 600; ++sprite) map.sprites.push_back(map_builder::sprite(1405, 512 + sprite, 512));
            found.push_back({name, map_builder::encode(map)});
        }
    }
    return found;
}

// A game directory as a player has it, with stand-ins that mark the game's start and end at once.
bool populate(const fs::path& game, const Scenario& scenario, const std::vector<group_file::Member>& maps) {
    fs::create_directories(game);
    if (!group_file::writeGroup((game / "DUKE3D.GRP").string(), maps)) return false;
    writeFile(game / "KOR-BOT.GRP", "the add-on's group");
    std::string controlTemplate;
    for (int i = 0; i < 400; ++i) controlTemplate += "define KORBOT" + std::to_string(i) + " %KORBOTSTRENGTH%\r\n";
    writeFile(game / "KOR-BOT.CTP", controlTemplate);
    writeFile(game / "DUKE3D.CFG", "[Comm Setup]\r\nPlayerName = \"Someone\"\r\nComPort = 2\r\n");
    writeFile(game / "COMMIT.DAT", "[Commit]\r\nCOMMTYPE = 1\r\nCOMPORT = 2\r\nPHONENUMBER = \"\"\r\n");
    writeFile(game / "GRPUNPAK.EXE", "#!/bin/sh\nexec '" KORBOT_GRPUNPAK "' \"$@\"\n", fs::perms(0755));
    const std::string standIn = std::string("#!/bin/sh\n: > ../") + StartedMark + "\n";
    writeFile(game / "DUKE3D.EXE", standIn, fs::perms(0755));
    writeFile(game / "COMMIT.EXE", standIn, fs::perms(0755));
    settings::restoreDefaults();
    settings::rebuildPriorityList();
    settings::value(settings::GameType) = scenario.gameType;
    settings::value(settings::AllStandardMaps) = scenario.allMaps ? 1 : 0;
    settings::value(settings::ModemJoke) = 0;
    fs::path back = fs::current_path();
    fs::current_path(game);
    bool saved = settings::saveSettings();
    fs::current_path(back);
    return saved;
}

// The menu item's Enter until the stand-in game has started, in milliseconds (the key at the
// modem prompt is the user's time, not counted); -1 when something went wrong.
double timeOneLaunch(const fs::path& folder, const std::vector<std::string>& command) {
    const fs::path game = folder / "GAME";
    fs::remove(folder / StartedMark);
    Driver driver(command, game.string());
    if (!driver.waitForMenu("Save & Launch KOR-BOT", 50)) return -1;
    driver.press(VTERM_KEY_UP);
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!driver.shows("Save the current setup and play the KOR-BOT")) {
        if (Clock::now() > deadline) return -1;
        driver.pump(20);
    }
    driver.settle(30);
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    inotify_add_watch(watch, folder.c_str(), IN_CREATE);
    double elapsed = 0;
    auto since = Clock::now();
    driver.press(VTERM_KEY_ENTER);
    bool started = false;
    while (!started && Clock::now() < deadline + std::chrono::seconds(40)) {
        pollfd ready[2] = {{watch, POLLIN, 0}, {driver.masterDescriptor(), POLLIN, 0}};
        poll(ready, 2, 100);
        if (ready[1].revents != 0) driver.pump(0);
        if (driver.shows("Press a key to start")) {
            elapsed += bench::millisecondsBetween(since, Clock::now());
            driver.press(VTERM_KEY_ENTER);
            since = Clock::now();
            while (driver.shows("Press a key to start") && driver.pump(100) > 0) {
            }
        }
        alignas(inotify_event) char events[4096];
        for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;) {
            for (char* at = events; at < events + got;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                if (event->len > 0 && std::string(event->name) == StartedMark) started = true;
                at += sizeof(inotify_event) + event->len;
            }
        }
    }
    elapsed += bench::millisecondsBetween(since, Clock::now());
    close(watch);
    // The clean-up after the game, and the end of the program.
    while (waitpid(driver.pid(), nullptr, WNOHANG) == 0 && Clock::now() < deadline + std::chrono::seconds(60)) driver.pump(50);
    return started ? elapsed : -1;
}

struct SyncCount {
    int beforeTheGame = -1;
    int afterTheGame = -1;
};

// One launch under strace: the syncs before the stand-in game is started, and after.
SyncCount countSyncs(const fs::path& folder) {
    SyncCount count;
    if (access("/usr/bin/strace", X_OK) != 0) return count;
    const fs::path trace = folder / "trace";
    double ms = timeOneLaunch(folder, {"/usr/bin/strace", "-f", "-qq", "-o", trace.string(), "-e",
                                       "trace=fsync,fdatasync,syncfs,sync,execve", KORBOT_SETUP_PROGRAM});
    if (ms < 0) return count;
    std::ifstream in(trace);
    count = {0, 0};
    bool gameStarted = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find("execve(") != std::string::npos &&
            (line.find("DUKE3D.EXE") != std::string::npos || line.find("COMMIT.EXE") != std::string::npos)) {
            gameStarted = true;
        }
        bool sync = line.find("fsync(") != std::string::npos || line.find("fdatasync(") != std::string::npos ||
                    line.find("syncfs(") != std::string::npos || line.find(" sync(") != std::string::npos;
        if (sync) ++(gameStarted ? count.afterTheGame : count.beforeTheGame);
    }
    fs::remove(trace);
    return count;
}

}  // namespace

int main() {
    const char* base = std::getenv("KORBOT_BENCH_DIR");
    std::string folder = std::string(base != nullptr ? base : "/tmp") + "/korbot-launch-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror(folder.c_str());
        return 1;
    }
    const std::vector<group_file::Member> maps = levels();
    std::printf("Save & Launch KOR-BOT, Enter to the game's start, in %s (%d rounds)\n", folder.c_str(), Rounds);
    std::printf("%-16s %10s %10s %10s %14s %14s\n", "game", "median", "fastest", "slowest", "syncs to game", "syncs after");
    int status = 0;
    for (const Scenario& scenario : Scenarios) {
        fs::remove_all(fs::path(folder) / "GAME");
        if (!populate(fs::path(folder) / "GAME", scenario, maps)) {
            std::printf("%-16s could not make the game directory\n", scenario.name);
            status = 1;
            continue;
        }
        std::vector<double> times;
        for (int round = 0; round < Rounds; ++round) {
            double ms = timeOneLaunch(folder, {KORBOT_SETUP_PROGRAM});
            if (ms >= 0) times.push_back(ms);
        }
        if (times.empty()) {
            std::printf("%-16s the game never started\n", scenario.name);
            status = 1;
            continue;
        }
        std::sort(times.begin(), times.end());
        SyncCount syncs = countSyncs(folder);
        std::printf("%-16s %7.1f ms %7.1f ms %7.1f ms %14d %14d\n", scenario.name, times[times.size() / 2], times.front(),
                    times.back(), syncs.beforeTheGame, syncs.afterTheGame);
    }
    fs::remove_all(folder);
    return status;
}
