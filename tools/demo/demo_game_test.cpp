#include "demo_game.h"

#include "generate/control_file.h"
#include "group_file.h"
#include "map_builder/map_builder.h"
#include "support/scratch_directory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include <set>

namespace demo {
namespace {

constexpr int16_t PlayerStart = 1405;

// The names in a directory, each with its size, sorted.
std::vector<std::string> listing(const std::filesystem::path& directory) {
    // A directory iterator gives names in no fixed order, so two listings can be compared only
    // after sorting.
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        found.push_back(entry.path().filename().string() + " " + std::to_string(entry.file_size()));
    }
    std::sort(found.begin(), found.end());
    return found;
}

class DemoGame : public ::testing::Test {
protected:
    void SetUp() override {
        // createDemoGame copies the template byte for byte, so a single line is enough to
        // recognise it later.
        scratch.write("template.ctp", "define BOTWALKSPEED %BOTWALKSPEED%\n");
        DemoTools tools{KORBOT_GRPUNPAK_PROGRAM, KORBOT_MAPBOTS_PROGRAM, scratch.path() / "template.ctp"};
        std::string error;
        ASSERT_TRUE(createDemoGame(game, tools, error)) << error;
    }

    // Runs a shell command in the game directory with no terminal on its input.
    int run(const std::string& command) const {
        return std::system(("cd '" + game.string() + "' && " + command + " </dev/null >/dev/null 2>&1").c_str());
    }

    std::string read(const std::string& name) const { return scratch.read("game/" + name); }

    testing_support::ScratchDirectory scratch;
    // Initialised from scratch, so it has to be declared after it.
    std::filesystem::path game = scratch.path() / "game";
};

TEST_F(DemoGame, GroupHoldsAllStandardLevelsEachARoomWithSeveralStarts) {
    std::FILE* file = std::fopen((game / "DUKE3D.GRP").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<group_file::Entry> entries;
    std::string error;
    ASSERT_TRUE(group_file::readDirectory(file, entries, error)) << error;
    // The four episodes have 8, 11, 11 and 11 levels, 41 together.
    ASSERT_EQ(entries.size(), 41u);
    std::set<std::string> names;
    for (const group_file::Entry& entry : entries) {
        names.insert(entry.name);
        std::string bytes;
        ASSERT_TRUE(group_file::readMember(file, entry, bytes, error)) << error;
        map_builder::Map map;
        ASSERT_TRUE(map_builder::decode(bytes, map)) << entry.name;
        EXPECT_EQ(map.version, 7) << entry.name;
        EXPECT_EQ(map.sectors.size(), 1u) << entry.name;
        int starts = 0;
        for (const map_builder::Sprite& sprite : map.sprites) starts += sprite.picture == PlayerStart ? 1 : 0;
        // roomMap gets 4 + (episode + level) % 3 starts: E1L2 has 4 + 3 % 3 = 4, E1L1 has 4 + 2 %
        // 3 = 6.
        EXPECT_GE(starts, 4) << entry.name;
    }
    std::fclose(file);
    // The names cover the short first episode, the ends of the longer ones and the one
    // small-letter extension. The set compares case, so this also shows that the group keeps the
    // letters as given.
    for (const char* name : {"E1L1.MAP", "E1L8.MAP", "E2L11.MAP", "E3L11.MAP", "E4L1.map", "E4L11.MAP"}) {
        EXPECT_EQ(names.count(name), 1u) << name;
    }
}

TEST_F(DemoGame, RefreshKeepsTheUsersSettingsAndRestoresTheGameFiles) {
    // KOR-BOT.SET is not among the files createDemoGame writes, so it must survive, while
    // COMMIT.DAT must be replaced.
    scratch.write("game/KOR-BOT.SET", "kept");
    scratch.write("game/COMMIT.DAT", "changed by an interrupted launch");
    DemoTools tools{KORBOT_GRPUNPAK_PROGRAM, KORBOT_MAPBOTS_PROGRAM, scratch.path() / "template.ctp"};
    std::string error;
    ASSERT_TRUE(createDemoGame(game, tools, error)) << error;
    EXPECT_EQ(read("KOR-BOT.SET"), "kept");
    EXPECT_NE(read("COMMIT.DAT").find("[Commit]"), std::string::npos);
    EXPECT_EQ(read("KOR-BOT.CTP"), "define BOTWALKSPEED %BOTWALKSPEED%\n");
    EXPECT_NE(read("DUKE3D.CFG").find("[Comm Setup]"), std::string::npos);
}

// Pointed at a real game, or any directory of other files, it writes nothing; an empty one it fills.
TEST_F(DemoGame, OnlyANewEmptyOrDemoDirectoryIsWritten) {
    DemoTools tools{KORBOT_GRPUNPAK_PROGRAM, KORBOT_MAPBOTS_PROGRAM, scratch.path() / "template.ctp"};
    for (const char* name : {"real", "notes", "empty"}) std::filesystem::create_directory(scratch.path() / name);
    scratch.write("real/DUKE3D.EXE", std::string("MZ\x90\0the game itself", 18));
    scratch.write("real/DUKE3D.GRP", "the game's levels");
    scratch.write("notes/TODO.TXT", "mine");
    for (const char* name : {"real", "notes"}) {
        // Names and sizes reveal an added, removed or resized file, but not a rewrite of equal
        // length; the contents in "real" are therefore compared after the loop.
        const std::vector<std::string> before = listing(scratch.path() / name);
        std::string error;
        EXPECT_FALSE(createDemoGame(scratch.path() / name, tools, error)) << name;
        EXPECT_NE(error.find("left as it is"), std::string::npos) << error;
        EXPECT_EQ(listing(scratch.path() / name), before) << name;
    }
    EXPECT_EQ(scratch.read("real/DUKE3D.EXE"), std::string("MZ\x90\0the game itself", 18));
    EXPECT_EQ(scratch.read("real/DUKE3D.GRP"), "the game's levels");

    std::string error;
    ASSERT_TRUE(createDemoGame(scratch.path() / "empty", tools, error)) << error;
    EXPECT_NE(scratch.read("empty/DUKE3D.EXE").find("made by korbot-demo"), std::string::npos);
}

// The template korbot-demo puts into the demo directory: every placeholder the generator knows
// is there, so the demo's KOR-BOT.CON shows every setting at work.
TEST(DemoTemplate, HoldsEveryKeyword) {
    std::ifstream in(KORBOT_DEMO_TEMPLATE, std::ios::binary);
    ASSERT_TRUE(in.is_open()) << KORBOT_DEMO_TEMPLATE;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* keyword : generate::ControlKeywordTable) {
        // Both percent signs are part of the search, so a keyword that merely begins a longer one
        // does not count as found.
        EXPECT_NE(text.find(std::string("%") + keyword + "%"), std::string::npos) << keyword;
    }
}

TEST_F(DemoGame, MissingTemplateIsReported) {
    DemoTools tools{KORBOT_GRPUNPAK_PROGRAM, KORBOT_MAPBOTS_PROGRAM, scratch.path() / "absent.ctp"};
    std::string error;
    // "other" does not exist yet and so passes the directory check, which lets the call get as far
    // as the template.
    EXPECT_FALSE(createDemoGame(scratch.path() / "other", tools, error));
    EXPECT_NE(error.find("absent.ctp"), std::string::npos);
}

TEST_F(DemoGame, ExtractorLinkGivesTheStandardMaps) {
    // The second name is asked for in small letters although the member is E4L1.map, so the
    // extractor has to match without regard to case.
    ASSERT_EQ(run("./GRPUNPAK.EXE DUKE3D.GRP E2L11.MAP e4l1.map"), 0);
    map_builder::Map map;
    EXPECT_TRUE(map_builder::decode(read("E2L11.MAP"), map));
    // New files get their DOS name in capitals, whatever the member's letters.
    EXPECT_TRUE(map_builder::decode(read("E4L1.MAP"), map));
}

TEST_F(DemoGame, GameStandInRecordsItsWordsTheControlFileAndTheBots) {
    ASSERT_EQ(run("./GRPUNPAK.EXE DUKE3D.GRP E1L1.MAP"), 0);
    // A map as the setup program leaves it: two bots among the sprites.
    map_builder::Map map;
    ASSERT_TRUE(map_builder::decode(read("E1L1.MAP"), map));
    // 3586 is the picture by which korbot-mapbots recognises a bot. Different coordinates let the
    // log show that both were listed.
    map.sprites.push_back(map_builder::sprite(3586, 100, 200, 0, 0));
    map.sprites.push_back(map_builder::sprite(3586, 300, 400, 0, 0));
    scratch.write("game/KOR-BOT.MAP", map_builder::encode(map));
    scratch.write("game/KOR-BOT.CON", "define KORBOTSTRENGTH 200\nline 2\nline 3\nline 4\nline 5\n");

    // The empty word must appear as [] in the log; it would vanish if the script looped over its
    // arguments unquoted.
    ASSERT_EQ(run("./DUKE3D.EXE -map KOR-BOT.MAP '' /q2 /s1"), 0);
    std::string log = read(StandInLog);
    EXPECT_NE(log.find("Arguments: [-map] [KOR-BOT.MAP] [] [/q2] [/s1]\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  define KORBOTSTRENGTH 200\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  line 4\n"), std::string::npos) << log;
    // The script shows four lines of the control file, so of these five the fourth is the last to
    // appear.
    EXPECT_EQ(log.find("line 5"), std::string::npos) << log;
    // The match runs across the line break: the first bot follows directly after the summary, in
    // sprite order.
    EXPECT_NE(log.find(", 2 bots\n  bot at x 100, y 200"), std::string::npos) << log;
    EXPECT_NE(log.find("  bot at x 300, y 400"), std::string::npos) << log;
}

TEST_F(DemoGame, LauncherStandInShowsTheSetupValuesItWasGiven) {
    // The small-letter name makes the script fall back on its search without regard to case. The
    // script strips the carriage returns, so the expected lines below end in a plain line feed.
    scratch.write("game/kor-bot.ini", "\r\n[Comm Setup]\r\nPlayerName = \"Duke\"\r\n");
    // Beside COMMIT.DAT, the spelling that the setup program leaves alone.
    scratch.write("game/commit.dat", "[Commit]\r\nCOMMTYPE = 9\r\n");
    ASSERT_EQ(run("./COMMIT.EXE -SETUPFILE KOR-BOT.INI"), 0);
    std::string log = read(StandInLog);
    EXPECT_NE(log.find("Launcher values in ./COMMIT.DAT:\n"), std::string::npos) << log;
    // With both spellings present the one in capitals wins, so the value 9 from commit.dat must
    // not appear, and the 1 from launcherSetup must.
    EXPECT_EQ(log.find("COMMTYPE = 9"), std::string::npos) << log;
    EXPECT_NE(log.find("Arguments: [-SETUPFILE] [KOR-BOT.INI]\n"), std::string::npos) << log;
    // This test makes neither file, so the script takes both of its "missing" branches.
    EXPECT_NE(log.find("KOR-BOT.CON: missing\nKOR-BOT.MAP: missing\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  PlayerName = \"Duke\"\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  COMMTYPE = 1\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace demo
