#pragma once

#include "e2e/terminal_session.h"
#include "game_directory.h"
#include "group_file.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// The real program launching in a game directory of the user's, for the tests that stop it at
// the worst moments: the directory as the user has it, what a launch leaves, and the keys that
// take a launch through to its end.

namespace faults::rig {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct GameSetup {
    const char* name;
    bool network;
    bool allMaps;
};

inline void PrintTo(const GameSetup& setup, std::ostream* out) { *out << setup.name; }

inline const std::string CommitData = "[Commit]\r\nCOMMTYPE = 1\r\nSOCKETNUMBER = 34889\r\nNUMPLAYERS = 2\r\n";
inline const std::string GameConfig = "[Comm Setup]\r\nPlayerName = \"Someone\"\r\nComPort = 2\r\n";

// A game that runs until it is stopped, leaving its process number beside the game directory.
inline const std::string EndlessGame = "#!/bin/sh\necho $$ > ../GAME.PID\nexec sleep 600\n";

using faults::mapBytes;

// On a disk that keeps no modes (FAT, exFAT) every file keeps the disk's one mode.
inline void writeFile(const fs::path& path, const std::string& bytes, fs::perms mode = fs::perms(0644)) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    std::error_code modesNotKept;
    fs::permissions(path, mode, modesNotKept);
}

// Our extractor, as GRPUNPAK.EXE; `after` runs once it has extracted.
inline std::string extractor(const std::string& after = "") { return "#!/bin/sh\n'" KORBOT_GRPUNPAK "' \"$@\"\n" + after; }

// The game directory `game` as the user has it before a launch of `setup`: the 41 levels in
// DUKE3D.GRP, E2L3.MAP already on disk, `gameStandIn` as DUKE3D.EXE and COMMIT.EXE.
inline void populate(const fs::path& game, const GameSetup& setup, const std::string& gameStandIn,
                     const std::string& extractorStandIn = extractor(), bool modemJoke = false) {
    std::vector<group_file::Member> levels;
    const int episodeLevels[] = {8, 11, 11, 11};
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
    writeFile(game / "GRPUNPAK.EXE", extractorStandIn, fs::perms(0755));
    writeFile(game / "DUKE3D.EXE", gameStandIn, fs::perms(0755));
    writeFile(game / "COMMIT.EXE", gameStandIn, fs::perms(0755));

    settings::restoreDefaults();
    settings::rebuildPriorityList();
    settings::value(settings::GameType) = setup.network ? 9 : 6;
    settings::value(settings::AllStandardMaps) = setup.allMaps ? 1 : 0;
    settings::value(settings::ModemJoke) = modemJoke ? 1 : 0;
    const fs::path here = fs::current_path();
    fs::current_path(game);
    settings::saveSettings();
    fs::current_path(here);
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

inline std::ostream& operator<<(std::ostream& out, const Contents& contents) {
    for (const auto& [name, entry] : contents.files) {
        out << name << " (" << entry.bytes.size() << " bytes, mode " << std::oct << static_cast<int>(entry.mode) << std::dec << ") ";
    }
    return out;
}

// What changed from `before` to `after`, a name a line; empty when nothing did.
inline std::string changes(const Contents& before, const Contents& after) {
    std::string text;
    for (const auto& [name, entry] : after.files) {
        auto old = before.files.find(name);
        if (old == before.files.end()) {
            text += "made: " + name + " (" + std::to_string(entry.bytes.size()) + " bytes)\n";
        } else if (!(old->second == entry)) {
            text += "changed: " + name + " (" + std::to_string(old->second.bytes.size()) + " bytes, now " +
                    std::to_string(entry.bytes.size()) + ")\n";
        }
    }
    for (const auto& [name, entry] : before.files) {
        if (after.files.count(name) == 0) text += "gone: " + name + "\n";
    }
    return text;
}

// What `game` holds, KOR-BOT.SET and the names in `left` aside; a folder (lost+found) by name.
inline Contents contentsOf(const fs::path& game, const std::vector<std::string>& left = {}) {
    Contents found;
    for (const auto& entry : fs::directory_iterator(game)) {
        std::string name = entry.path().filename().string();
        if (name == "KOR-BOT.SET" || std::find(left.begin(), left.end(), name) != left.end()) continue;
        if (entry.is_directory()) {
            found.files[name] = {"(a folder)", entry.status().permissions()};
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        found.files[name] = {std::string(std::istreambuf_iterator<char>(in), {}), entry.status().permissions()};
    }
    return found;
}

inline std::unique_ptr<e2e::TerminalSession> start(const fs::path& game, e2e::SessionOptions options = {}) {
    return std::make_unique<e2e::TerminalSession>(game, std::vector<std::string>{KORBOT_SETUP_PROGRAM}, std::move(options));
}

inline bool waitForMainMenu(e2e::TerminalSession& s) {
    return s.waitForRowText(6, "Main Menu") && s.waitForRowText(24, "Setup Difficulty and other options for the KOR-BOT");
}

// Every message a launch that cannot go on may show.
inline constexpr const char* FailureMessages[] = {
    "The game directory cannot be written.", "Map file E1L1.MAP could not be found.", "Error creating map file",
    "Error reading map file", "Error creating control file KOR-BOT.CON", "Could not back up COMMIT.DAT.",
    "Error writing KOR-BOT.INI", "Error writing COMMIT.DAT", "could not be started.", "Settings could not be saved.",
    "Error deleting"};

// Save & Launch, and on through whatever comes until the program has ended: the launcher's
// prompt is answered, a message closed, the main menu left without saving. The messages shown.
inline std::vector<std::string> launchThrough(e2e::TerminalSession& s) {
    std::vector<std::string> shown;
    s.pressKey(VTERM_KEY_UP);
    if (!s.waitForRowText(24, "Save the current setup and play the KOR-BOT")) return {"(no Save & Launch) " + s.screenText()};
    s.pressKey(VTERM_KEY_ENTER);
    for (int step = 0; step < 6 && !s.waitForExit(50ms); ++step) {
        std::string message;
        bool settled = s.waitUntil([&] {
            for (const char* known : FailureMessages) {
                if (s.rowText(11).find(known) != std::string::npos) message = known;
            }
            return !message.empty() || s.screenContains("Press a key to start") || s.screenContains("before exiting?") ||
                   s.rowText(24).find("Save the current setup") != std::string::npos || s.exited();
        });
        // A launch still at work on a busy machine: a key typed now would land on whatever
        // screen comes next, so wait on instead.
        if (!settled) continue;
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

// A start that puts right what a stopped launch left, then leaves without saving. The messages
// it showed over the title screen, each closed with a key.
inline std::vector<std::string> startAndLeave(const fs::path& game) {
    auto session = start(game);
    e2e::TerminalSession& s = *session;
    std::vector<std::string> shown;
    for (int step = 0; step < 4; ++step) {
        std::string message;
        s.waitUntil([&] {
            for (const char* known : FailureMessages) {
                if (s.rowText(11).find(known) != std::string::npos) message = known;
            }
            return !message.empty() || s.rowText(24).find("Setup Difficulty and other options") != std::string::npos || s.exited();
        });
        if (message.empty()) break;
        shown.push_back(message);
        s.pressKey(VTERM_KEY_ENTER);
        s.waitUntil([&] { return s.rowText(11).find(message) == std::string::npos; });
    }
    if (!waitForMainMenu(s)) return {"(no main menu) " + s.screenText()};
    s.pressKey(VTERM_KEY_ESCAPE);
    if (!s.waitForText("before exiting?")) return {"(no save question) " + s.screenText()};
    s.pressKey(VTERM_KEY_DOWN);  // from Yes to No
    s.pressKey(VTERM_KEY_ENTER);
    if (!s.waitForExit() || s.exitCode() != 0) shown.push_back("(did not end well) " + s.screenText());
    return shown;
}

// Whether the process `pid` is there and no zombie.
inline bool processRuns(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    std::size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] != 'Z' && line[end + 2] != 'X';
}

// The first child of `parent`, once it has one; 0 when none comes.
inline pid_t childOf(pid_t parent) {
    for (int i = 0; i < 1500; ++i) {
        std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
        pid_t child = 0;
        if (children >> child && child > 0) return child;
        usleep(10000);
    }
    return 0;
}

// Waits until no process of the group `group` is left, zombies aside: the lock on the game
// directory lives as long as any of them.
inline bool waitForGroupToEnd(pid_t group) {
    for (int i = 0; i < 3000; ++i) {
        if (kill(-group, 0) != 0 && errno == ESRCH) return true;
        bool living = false;
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            std::size_t end = line.rfind(')');
            if (end == std::string::npos) continue;
            std::istringstream rest(line.substr(end + 2));
            char state = 0;
            long parent = 0, processGroup = 0;
            rest >> state >> parent >> processGroup;
            if (processGroup == group && state != 'Z' && state != 'X') living = true;
        }
        if (!living) return true;
        usleep(10000);
    }
    return false;
}

}  // namespace faults::rig
