/*
 * Runs two commands in a child that may not write the game directory, and checks that each reports
 * the error with result 0 and changes no file. The test itself makes the directory read-only,
 * after writing its files, and TearDown gives the rights back.
 */
#include "game_directory.h"

#include "generate/commands.h"
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <map>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Folders are only noted, not entered; files are compared byte for byte.
std::map<std::string, std::string> directoryContents() {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(".")) {
        contents[entry.path().filename().string()] = entry.is_directory() ? "(folder)" : faults::readFile(entry.path());
    }
    return contents;
}

class UnwritableGameDirectory : public faults::GameDirectory {
public:
    void TearDown() override {
        std::error_code ignored;
        // Has to come before the base class cleans up, since files cannot be removed from a
        // read-only folder. The error code keeps a failure from throwing.
        fs::permissions(game, fs::perms::owner_all, ignored);
        GameDirectory::TearDown();
    }

    // Runs the command in a child that cannot write the game directory: root gives up its rights
    // for those of nobody first, as root may write anywhere.
    std::string runWithoutWriteAccess(int16_t (*command)()) {
        return runInChild(
            [] {
                // The user goes last: without root's rights the groups could no longer be changed.
                if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) return false;
                return access(".", W_OK) != 0;
            },
            command);
    }
};

TEST_F(UnwritableGameDirectory, EveryCommandSaysWhatIsWrongAndNothingIsLost) {
    faults::writeFile("E1L1.MAP", faults::mapBytes(101));
    settings::value(settings::BotCount) = 9;
    settings::saveSettings();
    settings::value(settings::BotCount) = 4;  // changed since, so that a save would show
    // The child may run as another user, who must be able to read these files and pass through the
    // outer folder.
    for (const auto& entry : fs::directory_iterator(".")) fs::permissions(entry.path(), fs::perms(0755));
    fs::permissions(outside, fs::perms(0755));
    fs::permissions(game, fs::perms(0555));
    const auto before = directoryContents();

    struct Command {
        const char* name;
        int16_t (*run)();
        const char* message;
    };
    for (Command command : {Command{"Save & Launch", generate::saveAndLaunch, "The game directory cannot be written."},
                            Command{"Generate Map & Con", generate::generateMapAndCon, "Error creating map file KOR-BOT.MAP"}}) {
        std::string report = runWithoutWriteAccess(command.run);
        EXPECT_NE(report.find(command.message), std::string::npos) << command.name << ": " << report;
        EXPECT_NE(report.find("result 0"), std::string::npos) << command.name << ": " << report;
        EXPECT_EQ(directoryContents(), before) << command.name;
    }
}

}  // namespace
