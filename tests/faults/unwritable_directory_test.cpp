#include "game_directory.h"

#include "generate/commands.h"
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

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
        fs::permissions(game, fs::perms::owner_all, ignored);
        GameDirectory::TearDown();
    }

    // Runs the command in a child that cannot write the game directory: root gives up its rights
    // for those of nobody first, as root may write anywhere. Gives the message box text and the
    // command's result, or what went wrong.
    std::string runWithoutWriteAccess(int16_t (*command)()) {
        int channel[2];
        if (pipe(channel) != 0) return "no pipe";
        pid_t child = fork();
        if (child == 0) {
            close(channel[0]);
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
            if (access(".", W_OK) == 0) _exit(3);
            std::string report;
            platform::headless::pushStep([&] {
                for (int row = 10; row <= 14; ++row) report += platform::headless::rowText(row, 15, 65) + "\n";
            });
            platform::headless::pushKeys({platform::headless::Space});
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
};

TEST_F(UnwritableGameDirectory, EveryCommandSaysWhatIsWrongAndNothingIsLost) {
    faults::writeFile("E1L1.MAP", faults::mapBytes(101));
    settings::value(settings::BotCount) = 9;
    settings::saveSettings();
    settings::value(settings::BotCount) = 4;  // changed since, so that a save would show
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
