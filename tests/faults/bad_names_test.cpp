#include "game_directory.h"

#include "generate/commands.h"
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using launch::testing::gameDirectoryFiles;
using launch::testing::recordedRuns;

constexpr std::size_t MapNameOffset = 218;
constexpr std::size_t MapNameField = 13;
constexpr std::size_t UserMapOffset = 6 + 2 * settings::UserMap;

struct NameCase {
    const char* what;
    const char* name;
    bool userMap;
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

// Only a short DOS name is a map: any other name is a missing map, whatever is on disk, and it
// never reaches the extractor or a shell.
TEST_P(BadNamesInTheSettingsFile, AreMissingMapsAndTouchNothingOutside) {
    const NameCase& c = GetParam();
    faults::writeFile(outside / "OUT.MAP", faults::mapBytes(7));
    faults::writeFile(outside / "E1L1.MAP", faults::mapBytes(8));
    faults::writeFile("LONGNAME1.MAP", faults::mapBytes(13));
    faults::writeFile("\xc3\x9c" "BER.MAP", faults::mapBytes(14));
    writeSettingsFile(c);
    ASSERT_STREQ(settings::slotOf(settings::MapNameSlot), c.name);

    faults::AccessWatch watch(outside, "GAME");
    std::string box = runShowingMessage(generate::saveAndLaunch, 0);
    EXPECT_NE(box.find(std::string("Map file ") + c.name + " could not be found."), std::string::npos) << box;
    EXPECT_EQ(watch.touched(), std::vector<std::string>{});
    EXPECT_EQ(recordedRuns().size(), 0u);
    // No shell ever saw the name, and no level was extracted: nothing new is there.
    EXPECT_EQ(gameDirectoryFiles(),
              (std::vector<std::string>{"COMMIT.EXE", "DUKE3D.EXE", "DUKE3D.GRP", "GRPUNPAK.EXE", "KOR-BOT.CTP",
                                        "KOR-BOT.GRP", "KOR-BOT.SET", "LONGNAME1.MAP", "\xc3\x9c" "BER.MAP"}));
    EXPECT_EQ(faults::mapTag(faults::readFile(outside / "OUT.MAP")), 7);
    EXPECT_EQ(faults::mapTag(faults::readFile(outside / "E1L1.MAP")), 8);
}

INSTANTIATE_TEST_SUITE_P(
    FromKorBotSet, BadNamesInTheSettingsFile,
    testing::Values(NameCase{"LongerThanEightDotThree", "LONGNAME1.MAP", true},
                    NameCase{"LongStandardMap", "ABCDEFGHI.MAP", false},
                    NameCase{"NotAscii", "\xc3\x9c" "BER.MAP", true},
                    NameCase{"WildcardAsStandardMap", "*.MAP", false},
                    NameCase{"QuestionMark", "E?L1.MAP", false},
                    NameCase{"Blank", "E1L1 .MAP", false},
                    NameCase{"UserMapInTheParentDirectory", "../OUT.MAP", true},
                    NameCase{"StandardMapInTheParentDirectory", "../E1L1.MAP", false},
                    NameCase{"CommandSeparator", "a;touch PWNED", false},
                    NameCase{"CommandSubstitution", "$(touch PWN)", false},
                    NameCase{"Backquotes", "`touch PWN`", false},
                    NameCase{"PipeAsUserMap", "x|touch PWN", true}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.what); });

}  // namespace
