#include "settings/settings.h"
#include "settings/settings_file.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace settings;

// Runs saveSettings in a child that may write no more than `limit` bytes into any file, as on a
// disk that is nearly full: writes beyond it fail with EFBIG instead of killing the child.
int saveWithFileSizeLimit(rlim_t limit) {
    pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(2);
        saveSettings();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DiskFull, SavingKeepsTheOldSettingsFileWholeAndLeavesNothingBehind) {
    testing_support::ScratchDirectory scratch;
    restoreDefaults();
    value(BotCount) = 7;
    saveSettings();
    const std::string old = scratch.read("KOR-BOT.SET");
    ASSERT_EQ(old.size(), 445u);

    value(BotCount) = 12;
    setSlotText(value(PlayerNameSlot), "Changed");
    for (rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{444}}) {
        ASSERT_EQ(saveWithFileSizeLimit(limit), 0) << limit;
        EXPECT_EQ(scratch.read("KOR-BOT.SET"), old) << limit;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{"KOR-BOT.SET"}) << limit;
    }

    // With room again the same save goes through.
    ASSERT_EQ(saveWithFileSizeLimit(445), 0);
    restoreDefaults();
    loadSettings();
    EXPECT_EQ(value(BotCount), 12);
    EXPECT_STREQ(slotOf(PlayerNameSlot), "Changed");
}

}  // namespace
