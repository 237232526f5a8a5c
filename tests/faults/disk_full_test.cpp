/*
 * Checks what stays on disk when a write runs out of room, with a per-file size limit standing in
 * for the full disk. The limit is set in a forked child, which inherits the settings held in
 * memory and works in the same directory, so the parent can compare the files once the child has
 * ended. One test saves the settings alone; the other runs a whole launch on the game directory
 * fixture and reads its messages and result from the child's report.
 */
#include "game_directory.h"

#include "generate/commands.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace settings;

// Runs saveSettings in a child that may write no more than `limit` bytes into any file, as on a
// disk that is nearly full: writes beyond it fail with EFBIG instead of killing the child.
int saveWithFileSizeLimit(rlim_t limit) {
    // The hard limit is lowered too, and an unprivileged process can't raise it again, so it must
    // die with a child.
    pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(2);
        saveSettings();
        // Zero says only that the save returned, not that it succeeded; callers must look at the
        // file. _exit skips the exit handlers and buffers inherited from the test program.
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
    // Against a file of 445 bytes these allow nothing, a part, and all but the last byte.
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
    // The parent still holds 12 and "Changed" in memory; without this reset the checks would pass
    // even if nothing were loaded.
    restoreDefaults();
    loadSettings();
    EXPECT_EQ(value(BotCount), 12);
    EXPECT_STREQ(slotOf(PlayerNameSlot), "Changed");
}

}  // namespace

namespace {

std::string repeatedEntries(const char* format, int count) {
    std::string text;
    char line[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, format, i);
        text += line;
    }
    return text;
}

class LaunchOnAFullDisk : public faults::GameDirectory {};

TEST_F(LaunchOnAFullDisk, EveryFileNotWrittenWholeIsToldAndNothingStartsOnIt) {
    const std::string map = faults::mapBytes(101);
    const std::string smallTemplate = "define KORBOT %KORBOTSTRENGTH%\r\n";
    // The compact form is 10 + 12 + 1890 = 1912 bytes. Two blanks for each of its 201 entries make
    // at least 2314, so a limit of 1912 admits the old file but not the new one.
    const std::string gameConfig = "[Comm Setup]\r\nPlayerName = \"Someone\"\r\n";
    // Written back in the writer's layout, with blanks around every "=", it grows.
    const std::string compactCommitData = "[Commit]\r\nCOMMTYPE=1\r\n" + repeatedEntries("KEY%d=1\r\n", 200);
    struct Case {
        const char* what;
        int16_t gameType;
        // An empty config or commitData means that file is absent in the case.
        std::string controlTemplate, config, commitData;
        rlim_t limit;
        const char* message;
        int16_t result;
        std::vector<std::string> left;  // files the failed launch leaves beside what was there
    };
    // Each limit lets the earlier files through and stops the named one, as the growing lists of
    // leftovers show. Where the result is -1, the directory must be as it was before.
    const Case cases[] = {
        // Room for the launch's journal, not for the map.
        {"the copy to KOR-BOT.MAP", 6, smallTemplate, "", "", 128, "Error creating map file KOR-BOT.MAP", 0, {}},
        {"the rewrite of KOR-BOT.MAP", 6, smallTemplate, "", "", map.size(), "Error creating map file KOR-BOT.MAP", 0,
         {"KOR-BOT.MAP"}},
        {"KOR-BOT.CON", 6, smallTemplate + std::string(8000, ';'), "", "", 4096, "Error creating control file KOR-BOT.CON",
         0, {"KOR-BOT.MAP"}},
        {"the backup of COMMIT.DAT", 9, smallTemplate, gameConfig, compactCommitData + std::string(8000, ';'), 4096,
         "Could not back up COMMIT.DAT.", 0, {"KOR-BOT.MAP", "KOR-BOT.CON"}},
        {"KOR-BOT.INI", 9, smallTemplate, gameConfig + repeatedEntries("Key%d = \"value\"\r\n", 400), compactCommitData,
         4096, "Error writing KOR-BOT.INI", -1, {}},
        {"COMMIT.DAT", 8, smallTemplate, gameConfig, compactCommitData, compactCommitData.size(), "Error writing COMMIT.DAT",
         -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one directory, so an earlier case's leftovers must go before the
        // snapshot below.
        for (const char* name : {"KOR-BOT.MAP", "KOR-BOT.CON", "COMMIT.DAT", "DUKE3D.CFG"}) std::filesystem::remove(name);
        faults::writeFile("E1L1.MAP", map);
        faults::writeFile("KOR-BOT.CTP", c.controlTemplate);
        if (!c.config.empty()) faults::writeFile("DUKE3D.CFG", c.config);
        if (!c.commitData.empty()) faults::writeFile("COMMIT.DAT", c.commitData);
        settings::value(settings::GameType) = c.gameType;
        auto expected = faults::gameContents();

        std::string report = runInChild(
            [&] {
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit small{c.limit, c.limit};
                return setrlimit(RLIMIT_FSIZE, &small) == 0;
            },
            generate::saveAndLaunch);

        EXPECT_NE(report.find(c.message), std::string::npos) << report;
        EXPECT_NE(report.find("result " + std::to_string(c.result)), std::string::npos) << report;
        auto after = faults::gameContents();
        for (const std::string& name : c.left) {
            EXPECT_TRUE(after.count(name)) << name;
            // Only the presence of a leftover is checked; its bytes are taken as found.
            expected[name] = after[name];
        }
        EXPECT_EQ(after, expected);
        EXPECT_TRUE(launch::testing::recordedRuns().empty());
    }
}

}  // namespace
