#include "game_directory.h"

#include "generate/commands.h"
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using launch::testing::gameDirectoryFiles;
using launch::testing::ProgramRun;
using launch::testing::recordedRuns;

constexpr std::size_t MapNameOffset = 218;
constexpr std::size_t MapNameField = 13;
constexpr std::size_t UserMapOffset = 6 + 2 * settings::UserMap;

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

struct NameCase {
    const char* what;
    const char* name;
    bool userMap;
    const char* message;  // empty: the launch goes ahead
    bool extractorRuns;
};

class BadNamesInTheSettingsFile : public faults::GameDirectory, public testing::WithParamInterface<NameCase> {
public:
    // KOR-BOT.SET as this program writes it, with the name laid into its 13-byte field as it
    // stands, a terminating zero only when it is shorter.
    void writeSettingsFile(const NameCase& c) {
        settings::saveSettings();
        std::string file = faults::readFile("KOR-BOT.SET");
        ASSERT_EQ(file.size(), 445u);
        ASSERT_LE(std::strlen(c.name), MapNameField);
        file.replace(MapNameOffset, MapNameField, std::string(MapNameField, '\0'));
        file.replace(MapNameOffset, std::strlen(c.name), c.name);
        file[UserMapOffset] = c.userMap ? 1 : 0;
        faults::writeFile("KOR-BOT.SET", file);
        settings::restoreDefaults();
        settings::loadSettings();
    }
};

TEST_P(BadNamesInTheSettingsFile, DocumentedMessageAndNothingOutsideTouched) {
    const NameCase& c = GetParam();
    faults::writeFile(outside / "OUT.MAP", faults::mapBytes(7));
    faults::writeFile(outside / "E1L1.MAP", faults::mapBytes(8));
    faults::writeFile("LONGNAME1.MAP", faults::mapBytes(13));
    writeSettingsFile(c);
    ASSERT_STREQ(settings::slotOf(settings::MapNameSlot), c.name);

    AccessWatch watch(outside, "GAME");
    if (c.message[0] == '\0') {
        platform::headless::pushKeys({platform::headless::Space});
        EXPECT_EQ(generate::saveAndLaunch(), -1);
    } else {
        std::string box = runShowingMessage(generate::saveAndLaunch, 0);
        EXPECT_NE(box.find(c.message), std::string::npos) << box;
    }
    EXPECT_EQ(watch.touched(), std::vector<std::string>{});

    std::vector<ProgramRun> runs = recordedRuns();
    std::vector<std::string> programs;
    for (const ProgramRun& run : runs) programs.push_back(run.program);
    if (c.message[0] == '\0') {
        ASSERT_EQ(programs, std::vector<std::string>{"DUKE3D.EXE"});
        EXPECT_EQ(faults::mapTag(runs[0].seen["KOR-BOT.MAP"]), 13);
    } else if (c.extractorRuns) {
        ASSERT_EQ(programs, std::vector<std::string>{"GRPUNPAK.EXE"});
        EXPECT_EQ(runs[0].arguments, (std::vector<std::string>{"DUKE3D.GRP", c.name}));
    } else {
        EXPECT_EQ(programs, std::vector<std::string>{});
    }
    // No shell ever saw the name: nothing it could have made is there.
    EXPECT_EQ(gameDirectoryFiles(), (std::vector<std::string>{"COMMIT.EXE", "DUKE3D.EXE", "DUKE3D.GRP", "GRPUNPAK.EXE",
                                                               "KOR-BOT.CTP", "KOR-BOT.GRP", "KOR-BOT.SET", "LONGNAME1.MAP"}));
    EXPECT_EQ(faults::mapTag(faults::readFile(outside / "OUT.MAP")), 7);
    EXPECT_EQ(faults::mapTag(faults::readFile(outside / "E1L1.MAP")), 8);
}

INSTANTIATE_TEST_SUITE_P(
    FromKorBotSet, BadNamesInTheSettingsFile,
    testing::Values(
        NameCase{"FillsTheFieldWithoutTerminator", "LONGNAME1.MAP", true, "", false},
        NameCase{"FillsTheFieldAndMustBeExtracted", "ABCDEFGHI.MAP", false,
                 "Map file ABCDEFGHI.MAP could not be found.", true},
        NameCase{"UserMapInTheParentDirectory", "../OUT.MAP", true, "Map file ../OUT.MAP could not be found.", false},
        NameCase{"StandardMapInTheParentDirectory", "../E1L1.MAP", false, "Map file ../E1L1.MAP could not be found.",
                 false},
        NameCase{"CommandSeparator", "a;touch PWNED", false, "Map file a;touch PWNED could not be found.", true},
        NameCase{"CommandSubstitution", "$(touch PWN)", false, "Map file $(touch PWN) could not be found.", true},
        NameCase{"Backquotes", "`touch PWN`", false, "Map file `touch PWN` could not be found.", true},
        NameCase{"PipeAsUserMap", "x|touch PWN", true, "Map file x|touch PWN could not be found.", false}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.what); });

}  // namespace
