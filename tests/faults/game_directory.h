#pragma once

#include "group_file.h"
#include "launch/stand_ins_testing.h"
#include "map_builder/map_builder.h"
#include "platform/terminal/headless.h"
#include "settings/settings.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// A game directory GAME with stand-ins for the outside programs, inside a scratch folder that
// stands for everything outside it.

namespace faults {

// A small version-7 map with one bot spot; its start x tells maps apart.
inline std::string mapBytes(int32_t tag) {
    map_builder::Map map;
    map_builder::addRoom(map, 0, 0, 2048, 2048, 0, -16384);
    map.startX = tag;
    map.sprites.push_back(map_builder::sprite(1405, 512, 512));
    return map_builder::encode(map);
}

inline int32_t mapTag(const std::string& bytes) {
    map_builder::Map map;
    return map_builder::decode(bytes, map) ? map.startX : -1;
}

inline std::string readFile(const std::filesystem::path& path) { return launch::testing::readWhole(path); }

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Reports every access to the entries of a folder while it lives (the game directory, which
// lies in it, not counted).
class AccessWatch {
public:
    AccessWatch(const std::filesystem::path& folder, std::string ignored)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), ignored_(std::move(ignored)) {
        inotify_add_watch(fd_, folder.c_str(),
                          IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_OPEN | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~AccessWatch() { close(fd_); }
    AccessWatch(const AccessWatch&) = delete;
    AccessWatch& operator=(const AccessWatch&) = delete;

    std::vector<std::string> touched() {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                std::string name = event->len > 0 ? event->name : "";
                if (name != ignored_) names.push_back(name.empty() ? "(the folder itself)" : name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int fd_;
    std::string ignored_;
};

// The game directory's files and their bytes, but the settings file and the stand-ins' record.
inline std::map<std::string, std::string> gameContents() {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        std::string name = entry.path().filename().string();
        if (name == "KOR-BOT.SET" || name == launch::testing::RecordFolder) continue;
        contents[name] = readFile(entry.path());
    }
    return contents;
}

class GameDirectory : public testing::Test {
public:
    void SetUp() override {
        std::filesystem::create_directory(game);
        std::filesystem::current_path(game);
        platform::headless::start();
        settings::restoreDefaults();
        settings::rebuildPriorityList();
        settings::value(settings::ModemJoke) = 0;
        launch::testing::installStandIn("DUKE3D.EXE");
        launch::testing::installStandIn("COMMIT.EXE");
        launch::testing::installStandIn("GRPUNPAK.EXE", "exec '" KORBOT_GRPUNPAK "' \"$@\"");
        ASSERT_TRUE(group_file::writeGroup("DUKE3D.GRP", {{"E1L1.MAP", mapBytes(101)}}));
        writeFile("KOR-BOT.GRP", "the add-on's group");
        writeFile("KOR-BOT.CTP", "define KORBOT %KORBOTSTRENGTH%\r\n");
    }

    void TearDown() override { std::filesystem::current_path(scratch.path()); }

    void chooseMap(const char* name, bool userMap) {
        settings::setSlotText(settings::value(settings::MapNameSlot), name);
        settings::value(settings::UserMap) = userMap ? 1 : 0;
    }

    // The text of the message box at (15, 10, 65, 14) that the command shows and a key closes.
    std::string runShowingMessage(int16_t (*command)(), int16_t expectedResult) {
        std::string box;
        platform::headless::pushStep([&] {
            for (int row = 10; row <= 14; ++row) box += platform::headless::rowText(row, 15, 65) + "\n";
        });
        platform::headless::pushKeys({platform::headless::Space});
        EXPECT_EQ(command(), expectedResult);
        return box;
    }

    // Runs the command in a child process, after `prepare` there (false: the child gives up):
    // for faults the test itself must not suffer, such as lost rights or a file size limit.
    // Gives the message box area at every key read and the command's result, or what went wrong.
    std::string runInChild(const std::function<bool()>& prepare, int16_t (*command)()) {
        int channel[2];
        if (pipe(channel) != 0) return "no pipe";
        pid_t child = fork();
        if (child == 0) {
            close(channel[0]);
            if (!prepare()) _exit(2);
            // Every key the command waits for is a Space, and each time the box area is noted.
            std::string report;
            std::function<void()> snapshot = [&] {
                for (int row = 10; row <= 14; ++row) report += platform::headless::rowText(row, 15, 65) + "\n";
                platform::headless::pushKeys({platform::headless::Space});
                platform::headless::pushStep(snapshot);
            };
            platform::headless::pushStep(snapshot);
            int16_t result = command();
            report += "result " + std::to_string(result);
            ssize_t written = write(channel[1], report.data(), report.size());
            _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 4);
        }
        close(channel[1]);
        std::string report;
        char buffer[512];
        for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(got));
        close(channel[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return "child ended with status " + std::to_string(status) + ": " + report;
        }
        return report;
    }

    testing_support::ScratchDirectory scratch;
    const std::filesystem::path outside = scratch.path();
    const std::filesystem::path game = scratch.path() / "GAME";
};

}  // namespace faults
