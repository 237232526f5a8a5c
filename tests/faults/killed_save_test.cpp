#include "settings/settings.h"
#include "settings/settings_file.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace settings;

std::string savedWithBotCount(testing_support::ScratchDirectory& scratch, int16_t bots) {
    value(BotCount) = bots;
    saveSettings();
    return scratch.read("KOR-BOT.SET");
}

// A save killed at any moment leaves the old or the new settings file whole, and the next start
// clears away what the save had begun.
TEST(KilledSave, LeavesTheOldOrTheNewFileWholeAndTheNextStartNoTemporary) {
    testing_support::ScratchDirectory scratch;
    restoreDefaults();
    const std::string first = savedWithBotCount(scratch, 3);
    const std::string second = savedWithBotCount(scratch, 5);
    ASSERT_NE(first, second);

    std::mt19937 random(14);
    int killedMidway = 0;
    for (int kill = 0; kill < 100; ++kill) {
        pid_t child = fork();
        if (child == 0) {
            for (int16_t bots = 3;; bots = static_cast<int16_t>(8 - bots)) {
                value(BotCount) = bots;
                saveSettings();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        const std::string file = scratch.read("KOR-BOT.SET");
        EXPECT_TRUE(file == first || file == second) << "after kill " << kill << ": " << file.size() << " bytes";
        if (std::filesystem::exists(scratch.path() / "KOR-BOT.SET.korbot-tmp")) ++killedMidway;
        restoreDefaults();
        loadSettings();  // what start-up does
        EXPECT_EQ(value(BotCount), file == first ? 3 : 5);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
            names.push_back(entry.path().filename().string());
        }
        ASSERT_EQ(names, std::vector<std::string>{"KOR-BOT.SET"}) << "after kill " << kill;
    }
    // The kills did fall inside saves, so the clearing away was put to the test.
    EXPECT_GT(killedMidway, 0);
}

}  // namespace
