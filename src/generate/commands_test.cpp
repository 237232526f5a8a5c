#include "generate/commands.h"

#include "generate/journal.h"
#include "group_file.h"
#include "launch/stand_ins_testing.h"
#include "map_builder/map_builder.h"
#include "platform/terminal/console.h"
#include "platform/terminal/console_backend.h"
#include "platform/terminal/headless.h"
#include "screen/screen_testing.h"
#include "settings/settings.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace headless = platform::headless;
using launch::testing::gameDirectoryFiles;
using launch::testing::installStandIn;
using launch::testing::ProgramRun;
using launch::testing::recordedRuns;
using settings::value;
using Lines = std::vector<std::string>;

// The sum of the levels per episode in standardMapNames(): 8 + 11 + 11 + 11. The two must change
// together, since loops up to this count index the list of names.
constexpr int StandardMapCount = 41;

// The order matters: the place of a name in this list gives its map's tag in the group file.
// E1L1.MAP is at 0, E2L1.MAP at 8 and E2L3.MAP at 10.
std::vector<std::string> standardMapNames() {
    std::vector<std::string> names;
    int levels[] = {8, 11, 11, 11};
    for (int episode = 1; episode <= 4; ++episode) {
        for (int level = 1; level <= levels[episode - 1]; ++level) {
            names.push_back("E" + std::to_string(episode) + "L" + std::to_string(level) + ".MAP");
        }
    }
    return names;
}

// A small version-7 map with one spot; its start x tells the maps apart.
std::string mapBytes(int32_t tag, int32_t version = 7) {
    map_builder::Map map;
    map.version = version;
    map_builder::addRoom(map, 0, 0, 2048, 2048, 0, -16384);
    map.startX = tag;
    // Picture 1405 is the unprepared state. patched() looks for 105 in this same first sprite, so
    // a map fresh from here does not count as patched.
    map.sprites.push_back(map_builder::sprite(1405, 512, 512));
    return map_builder::encode(map);
}

// Bytes that cannot be decoded, or a map without sprites, count as not patched. The emptiness test
// has to come before the access to sprites[0].
bool patched(const std::string& bytes) {
    map_builder::Map map;
    return map_builder::decode(bytes, map) && !map.sprites.empty() && map.sprites[0].picture == 105;
}

// Gives -1 for bytes that are no map. The tags used in the tests are positive, so an unreadable
// map cannot be taken for an expected one.
int32_t mapTag(const std::string& bytes) {
    map_builder::Map map;
    return map_builder::decode(bytes, map) ? map.startX : -1;
}

// COMMTYPE starts at 1 here, and the network test expects the launcher to see 3. That difference
// is how a rewritten COMMIT.DAT is told from the user's own.
const std::string CommitData = "[Commit]\r\nCOMMTYPE = 1\r\nSOCKETNUMBER = 34889\r\nNUMPLAYERS = 2\r\n";
const std::string GameConfig = "[Comm Setup]\r\nPlayerName = \"Someone\"\r\n";

// A game directory with stand-ins for the outside programs and the game's and add-on's files.
class GameDirectory : public testing::Test {
public:
    // Leaves a state in which a launch of a local game with E1L1.MAP succeeds, so that a test has
    // to change only what it is about. The defaults are restored first because the lines after
    // them override single settings.
    void SetUp() override {
        screen::testing::startOnPatternedScreen();
        // Taken before a command draws anything; menuScreenAroundTheBox() compares the later
        // screen with this copy.
        pattern = headless::screenBytes();
        settings::restoreDefaults();
        value(settings::ModemJoke) = 0;
        value(settings::GameType) = 6;
        value(settings::UserMap) = 0;
        value(settings::AllStandardMaps) = 0;
        chooseMap("E1L1.MAP");
        // The game's stand-in keeps every standard map it sees, to show which were patched.
        installStandIn("DUKE3D.EXE", "for m in E*L*.MAP; do [ -f \"$m\" ] && cp \"$m\" \"$run/seen/\"; done; true");
        installStandIn("COMMIT.EXE");
        // Hands its arguments on to the program that the build names in KORBOT_GRPUNPAK, so the
        // maps are really taken out of the group file while the call is still recorded.
        installStandIn("GRPUNPAK.EXE", "exec '" KORBOT_GRPUNPAK "' \"$@\"");
        std::vector<group_file::Member> members;
        // Map i carries tag 100 + i, so E1L1.MAP has 100 and E2L3.MAP 110. A test can thus tell
        // which level a prepared map was made from, and whether it came from the group or from the
        // user, whose maps get small tags such as 7.
        for (int i = 0; i < StandardMapCount; ++i) members.push_back({standardMapNames()[i], mapBytes(100 + i)});
        members.push_back({"GAME.CON", "not a map"});
        // An ASSERT that fails in SetUp() keeps the test body from running, so no test works on a
        // directory without its group file.
        ASSERT_TRUE(group_file::writeGroup("DUKE3D.GRP", members));
        scratch.write("KOR-BOT.GRP", "the add-on's group");
        scratch.write("KOR-BOT.CTP", "define KORBOT 1\r\n");
    }

    // The setting gives the number of a text slot and not the name itself, so the text goes in
    // through setSlotText().
    void chooseMap(const char* name) { settings::setSlotText(value(settings::MapNameSlot), name); }

    // Writes both files a network game needs. A test that wants one of them missing must call this
    // first and remove the file afterwards, or it would be written again.
    void multiplayer() {
        value(settings::GameType) = 9;
        scratch.write("DUKE3D.CFG", GameConfig);
        scratch.write("COMMIT.DAT", CommitData);
    }

    // Runs the command with the one key it will wait for; gives what the message box said.
    std::string run(int16_t (*command)(), int16_t expectedResult) {
        std::string box;
        // Queued ahead of the key, so the box is read while it is still on the screen. The step
        // refers to the local text, which stays empty if the command never gets as far as this
        // step; keys a caller queued earlier are used up first.
        headless::pushStep([&] {
            for (int row = 10; row <= 14; ++row) box += headless::rowText(row, 15, 65) + "\n";
            screenAtMessage = headless::screenBytes();
        });
        headless::pushKeys({headless::Space});
        EXPECT_EQ(command(), expectedResult);
        return box;
    }

    // True when the screen around the box at (15, 10, 65, 14) and its shadow is the one from before.
    bool menuScreenAroundTheBox() const {
        // No message was captured, so there is nothing to compare. Without this test the loop
        // would index an empty vector.
        if (screenAtMessage.empty()) return false;
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column) {
                // The box covers rows 10 to 14 and columns 15 to 65. Its shadow adds row 15 and
                // columns 66 and 67, which may differ from the pattern too.
                if (row >= 10 && row <= 15 && column >= 15 && column <= 67) continue;
                // A cell takes two bytes, and both are compared. The cell at row 12, column 10
                // starts at (12 * 80 + 10) * 2 = 1940.
                std::size_t cell = (row * 80 + column) * 2;
                if (screenAtMessage[cell] != pattern[cell] || screenAtMessage[cell + 1] != pattern[cell + 1]) return false;
            }
        }
        return true;
    }

    // Sorts the result because the tests compare it directly with gameDirectoryFiles(), where
    // order counts. Duplicates stay in: a name that is in both lists appears twice, and a caller
    // for whom that can happen must remove it.
    static Lines with(Lines files, const Lines& more) {
        files.insert(files.end(), more.begin(), more.end());
        std::sort(files.begin(), files.end());
        return files;
    }

    // Declared before the other members, so it is built first and destroyed last. The tests use
    // plain relative names and names through scratch for the same files, which relies on the
    // scratch directory being the current one.
    testing_support::ScratchDirectory scratch;
    std::vector<uint8_t> pattern;
    // Filled by the step in run() and kept until a later message replaces it, so it is to be
    // looked at right after the run it belongs to.
    std::vector<uint8_t> screenAtMessage;
    // Not in sorted order; it has to go through with() before it is compared with a directory
    // listing.
    const Lines gameFiles = {"DUKE3D.EXE", "COMMIT.EXE", "GRPUNPAK.EXE", "DUKE3D.GRP", "KOR-BOT.GRP", "KOR-BOT.CTP"};
};

// One failing launch. arrange is a plain function pointer, so its lambdas can capture nothing and
// reach the fixture through the argument, which is why the fixture's members are public.
struct CheckCase {
    const char* name;
    void (*arrange)(GameDirectory&);
    const char* message;
    Lines leftBehind;  // besides the game's files that remain and KOR-BOT.SET
};

class SaveAndLaunchChecks : public GameDirectory, public testing::WithParamInterface<CheckCase> {};

// Whatever the cause, a launch that fails must give 0, show its message over an otherwise
// unchanged screen, and leave just the files listed for the case.
TEST_P(SaveAndLaunchChecks, MessageOverTheMenuAndWhatIsLeft) {
    const CheckCase& c = GetParam();
    c.arrange(*this);
    // Listed after arrange() and before the launch, so files the case itself removed or added are
    // already accounted for and leftBehind names only what the launch makes.
    Lines expected = with(gameDirectoryFiles(), c.leftBehind);
    expected.push_back("KOR-BOT.SET");  // saved before the first check
    std::sort(expected.begin(), expected.end());
    std::string box = run(generate::saveAndLaunch, 0);
    EXPECT_NE(box.find(c.message), std::string::npos) << box;
    EXPECT_EQ(gameDirectoryFiles(), expected);
    // The extractor may have run before the failure, but neither the game nor the launcher may
    // have been started.
    for (const ProgramRun& program : recordedRuns()) EXPECT_EQ(program.program, "GRPUNPAK.EXE");
    EXPECT_TRUE(menuScreenAroundTheBox());
    // The one queued key must be used up, which shows that the message waited for it.
    EXPECT_EQ(headless::pendingKeys(), 0u);
}

// The result is dropped, and removing a file that is not there is no error, so a misspelt name in
// a case would show only as a missing message.
void removeFile(const char* name) { std::filesystem::remove(name); }

// The files left behind show how far a launch got: nothing for the early checks, then E1L1.MAP,
// then KOR-BOT.MAP, then KOR-BOT.CON as well. A change in the order of the steps therefore shows
// up here as a different list.
INSTANTIATE_TEST_SUITE_P(
    InOrder, SaveAndLaunchChecks,
    testing::Values(
        CheckCase{"NoGame", [](GameDirectory&) { removeFile("DUKE3D.EXE"); }, "Program DUKE3D.EXE could not be found.", {}},
        CheckCase{"NoGameGroup", [](GameDirectory&) { removeFile("DUKE3D.GRP"); },
                  "Group file DUKE3D.GRP could not be found.", {}},
        CheckCase{"NoAddOnGroup", [](GameDirectory&) { removeFile("KOR-BOT.GRP"); },
                  "Group file KOR-BOT.GRP could not be found.", {}},
        CheckCase{"NoExtractorForAStandardMap", [](GameDirectory&) { removeFile("GRPUNPAK.EXE"); },
                  "Program GRPUNPAK.EXE could not be found.", {}},
        CheckCase{"NoExtractorForAllMaps",
                  [](GameDirectory& t) {
                      // The chosen map is the user's and is present, so it is the setting for all
                      // maps alone that makes the extractor necessary.
                      removeFile("GRPUNPAK.EXE");
                      value(settings::UserMap) = 1;
                      value(settings::AllStandardMaps) = 1;
                      t.chooseMap("MINE.MAP");
                      t.scratch.write("MINE.MAP", mapBytes(1));
                  },
                  "Program GRPUNPAK.EXE could not be found.", {}},
        CheckCase{"StandardMapNotInTheGroup", [](GameDirectory& t) { t.chooseMap("E5L1.MAP"); },
                  "Map file E5L1.MAP could not be found.", {}},
        CheckCase{"UserMapMissing",
                  [](GameDirectory& t) {
                      value(settings::UserMap) = 1;
                      t.chooseMap("MINE.MAP");
                  },
                  "Map file MINE.MAP could not be found.", {}},
        CheckCase{"MapOutsideTheCurrentDirectory",
                  [](GameDirectory& t) {
                      value(settings::UserMap) = 1;
                      // The map does exist under this path, and the launch must still report it as
                      // not found.
                      std::filesystem::create_directory("SUB");
                      t.scratch.write("SUB/MINE.MAP", mapBytes(1));
                      t.chooseMap("SUB/MINE.MAP");
                  },
                  "Map file SUB/MINE.MAP could not be found.", {}},
        CheckCase{"NoControlTemplate", [](GameDirectory&) { removeFile("KOR-BOT.CTP"); },
                  "Control file KOR-BOT.CTP could not be found.", {"E1L1.MAP"}},
        CheckCase{"MapNotOfVersion7",
                  [](GameDirectory& t) {
                      // A user's map is written directly to the directory, so the wrong version is
                      // met without the extractor taking part.
                      value(settings::UserMap) = 1;
                      t.chooseMap("OLD.MAP");
                      t.scratch.write("OLD.MAP", mapBytes(1, 6));
                  },
                  "Error reading map file OLD.MAP", {}},
        // Every level extracted goes again, and the temporary with them; KOR-BOT.MAP stays, as
        // after every failure that comes after it.
        CheckCase{"AllMapsLevelCannotBeRewritten",
                  [](GameDirectory&) {
                      value(settings::AllStandardMaps) = 1;
                      std::vector<group_file::Member> members;
                      // Only E3L5.MAP, at place 8 + 11 + 4 = 23, gets version 6. The chosen
                      // E1L1.MAP stays valid, so KOR-BOT.MAP is made before the rewriting of the
                      // levels reaches the bad one.
                      for (int i = 0; i < StandardMapCount; ++i) {
                          const std::string name = standardMapNames()[i];
                          members.push_back({name, mapBytes(100 + i, name == "E3L5.MAP" ? 6 : 7)});
                      }
                      // A failed ASSERT returns from this lambda only; the test body would go on
                      // with the group file as it is.
                      ASSERT_TRUE(group_file::writeGroup("DUKE3D.GRP", members));
                  },
                  "Error creating map file E3L5.MAP", {"KOR-BOT.MAP"}},
        CheckCase{"JournalCannotBeWritten",
                  [](GameDirectory&) {
                      // A folder where the journal's next version would be written.
                      installStandIn("GRPUNPAK.EXE", "mkdir KOR-BOT.JNL.korbot-tmp; exec '" KORBOT_GRPUNPAK "' \"$@\"");
                  },
                  "The game directory cannot be written.", {"KOR-BOT.MAP", "KOR-BOT.CON", "KOR-BOT.JNL.korbot-tmp"}},
        CheckCase{"ControlFileCannotBeMade", [](GameDirectory&) { std::filesystem::create_directory("KOR-BOT.CON"); },
                  "Error creating control file KOR-BOT.CON", {"KOR-BOT.MAP"}},
        CheckCase{"NoGameConfiguration",
                  [](GameDirectory& t) {
                      // Has to come before the removal, because it writes DUKE3D.CFG.
                      t.multiplayer();
                      removeFile("DUKE3D.CFG");
                  },
                  "Could not find the Duke3D-file 'DUKE3D.CFG'", {"KOR-BOT.MAP", "KOR-BOT.CON"}},
        // The levels extracted for all maps go again: left, they would pass for the user's own.
        CheckCase{"NoGameConfigurationWithAllMaps",
                  [](GameDirectory& t) {
                      t.multiplayer();
                      removeFile("DUKE3D.CFG");
                      value(settings::AllStandardMaps) = 1;
                  },
                  "Could not find the Duke3D-file 'DUKE3D.CFG'", {"KOR-BOT.MAP", "KOR-BOT.CON"}},
        CheckCase{"NoLauncher",
                  [](GameDirectory& t) {
                      t.multiplayer();
                      removeFile("COMMIT.EXE");
                  },
                  "Could not find the Duke3D-file 'COMMIT.EXE'", {"KOR-BOT.MAP", "KOR-BOT.CON"}},
        CheckCase{"NoLauncherData",
                  [](GameDirectory& t) {
                      t.multiplayer();
                      removeFile("COMMIT.DAT");
                  },
                  "Could not find Duke3D-file 'COMMIT.DAT'", {"KOR-BOT.MAP", "KOR-BOT.CON"}}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

using SaveAndLaunch = GameDirectory;

// Compared as a whole, so the order of the arguments counts as well as their text. They belong to
// game type 6 with the other settings as SetUp() leaves them.
const Lines LocalArguments = {"-map", "KOR-BOT.MAP", "/q2", "/c1", "/s2", "/xKOR-BOT.CON", "/gKOR-BOT.GRP"};

TEST_F(SaveAndLaunch, AbsentStandardMapIsExtractedPreparedAndDeletedLauncherFilesUntouched) {
    scratch.write("COMMIT.DAT", CommitData);
    scratch.write("DUKE3D.CFG", GameConfig);
    Lines before = gameDirectoryFiles();
    EXPECT_EQ(generate::saveAndLaunch(), -1);
    std::vector<ProgramRun> runs = recordedRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].program, "GRPUNPAK.EXE");
    EXPECT_EQ(runs[0].arguments, (Lines{"DUKE3D.GRP", "E1L1.MAP"}));
    EXPECT_EQ(runs[1].program, "DUKE3D.EXE");
    EXPECT_EQ(runs[1].arguments, LocalArguments);
    // The listing made while the game runs has no E1L1.MAP: the extracted level is already gone
    // once KOR-BOT.MAP has been made from it. The journal is there during the game and must be
    // gone afterwards.
    EXPECT_EQ(runs[1].files, with(before, {"KOR-BOT.MAP", "KOR-BOT.CON", "KOR-BOT.JNL", "KOR-BOT.SET"}));
    EXPECT_TRUE(patched(runs[1].seen["KOR-BOT.MAP"]));
    EXPECT_EQ(mapTag(runs[1].seen["KOR-BOT.MAP"]), 100);
    EXPECT_EQ(gameDirectoryFiles(), with(before, {"KOR-BOT.SET"}));
    EXPECT_EQ(scratch.read("COMMIT.DAT"), CommitData);
    EXPECT_EQ(scratch.read("DUKE3D.CFG"), GameConfig);
}

// The user's copy has tag 7 and the group's has 100, so the tag in KOR-BOT.MAP proves which one
// was used. A single recorded run shows that the extractor was not called.
TEST_F(SaveAndLaunch, PresentStandardMapIsUsedAndKept) {
    std::string own = mapBytes(7);
    scratch.write("E1L1.MAP", own);
    EXPECT_EQ(generate::saveAndLaunch(), -1);
    std::vector<ProgramRun> runs = recordedRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].program, "DUKE3D.EXE");
    EXPECT_EQ(mapTag(runs[0].seen["KOR-BOT.MAP"]), 7);
    EXPECT_EQ(scratch.read("E1L1.MAP"), own);
}

TEST_F(SaveAndLaunch, UserMapNeedsNeitherExtractorNorLauncher) {
    for (const char* name : {"GRPUNPAK.EXE", "COMMIT.EXE"}) std::filesystem::remove(name);
    value(settings::UserMap) = 1;
    chooseMap("MINE.MAP");
    std::string own = mapBytes(9);
    scratch.write("MINE.MAP", own);
    EXPECT_EQ(generate::saveAndLaunch(), -1);
    std::vector<ProgramRun> runs = recordedRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments, LocalArguments);
    EXPECT_EQ(mapTag(runs[0].seen["KOR-BOT.MAP"]), 9);
    EXPECT_EQ(scratch.read("MINE.MAP"), own);
}

// The name has a space and characters that mean something to a shell. It must be turned down
// before a program is started, so no run at all is recorded and only the saved settings are new.
TEST_F(SaveAndLaunch, ANameThatIsNoShortDosNameNeverReachesTheExtractor) {
    chooseMap("a;b $(id).MAP");
    std::string box = run(generate::saveAndLaunch, 0);
    EXPECT_NE(box.find("Map file a;b $(id).MAP could not be found."), std::string::npos) << box;
    EXPECT_EQ(recordedRuns().size(), 0u);
    EXPECT_EQ(gameDirectoryFiles(), with(gameFiles, {"KOR-BOT.SET"}));
}

// Records the four cells before the cursor whenever the progress line is shown.
class ProgressRecorder final : public platform::ConsoleBackend {
public:
    bool keyWaiting(const platform::ScreenState&) override { return false; }
    // Nobody answers keys here, so a launch that unexpectedly asks for one ends with an exception
    // instead of waiting.
    int readKey(const platform::ScreenState&) override { throw headless::KeysExhausted(); }
    void delay(int, const platform::ScreenState&) override {}
    void flush(const platform::ScreenState& screen) override {
        std::string row;
        // The cursor position counts from 1 and the cells from 0, hence the - 1 for the row.
        for (int column = 0; column < 80; ++column) row += static_cast<char>(screen.cells[screen.cursorRow - 1][column][0]);
        if (row.rfind("Preparing maps for KOR-Bot usage...", 0) != 0) return;
        // With the cursor at column 41, which is cell 40, this takes cells 36 to 39: the four just
        // before it.
        figures.push_back(row.substr(screen.cursorColumn - 5, 4));
    }
    Lines figures;
};

TEST_F(SaveAndLaunch, AllStandardMapsBesidesOnePresentAreExtractedPatchedAndDeleted) {
    value(settings::AllStandardMaps) = 1;
    std::string own = mapBytes(7);
    scratch.write("E2L3.MAP", own);
    ProgressRecorder recorder;
    platform::installBackend(&recorder);
    EXPECT_EQ(generate::saveAndLaunch(), -1);
    // The recorder is a local object, so the headless console has to take over again before the
    // test ends.
    headless::start();

    std::vector<ProgramRun> runs = recordedRuns();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].arguments, (Lines{"DUKE3D.GRP", "E1L1.MAP"}));
    // The chosen map is extracted by itself first; the pattern for all levels is a second call of
    // the extractor.
    EXPECT_EQ(runs[1].arguments, (Lines{"DUKE3D.GRP", "*.MAP"}));
    EXPECT_EQ(runs[2].program, "DUKE3D.EXE");
    std::vector<std::string> names = standardMapNames();
    for (int i = 0; i < StandardMapCount; ++i) {
        const std::string& seen = runs[2].seen[names[i]];
        if (names[i] == "E2L3.MAP") {
            // The level the user already had must reach the game byte for byte, neither
            // overwritten by the group's copy nor patched.
            EXPECT_EQ(seen, own);
        } else {
            EXPECT_TRUE(patched(seen)) << names[i];
            EXPECT_EQ(mapTag(seen), 100 + i) << names[i];
        }
    }
    EXPECT_EQ(gameDirectoryFiles(), with(gameFiles, {"E2L3.MAP", "KOR-BOT.SET"}));
    EXPECT_EQ(scratch.read("E2L3.MAP"), own);

    Lines expected;
    // Of the 41 levels one is present, which leaves 40 to prepare and 41 figures from 0 to 100.
    // The division drops the fraction: after three maps 300 / 40 gives 7, not 8.
    for (int n = 0; n <= 40; ++n) {
        char figure[8];
        std::snprintf(figure, sizeof figure, "%3d%%", n * 100 / 40);
        expected.push_back(figure);
    }
    EXPECT_EQ(recorder.figures, expected);
    EXPECT_EQ(recorder.figures[3], "  7%");
}

TEST_F(SaveAndLaunch, ASaveThatFailsIsToldAndTheLaunchGoesOnWithTheSettingsInMemory) {
    scratch.write("KOR-BOT.SET", "the user's, made read-only");
    std::filesystem::permissions("KOR-BOT.SET", std::filesystem::perms(0444));
    // The one key closes the message about the settings, and the launch then goes on to its normal
    // result of -1.
    std::string box = run(generate::saveAndLaunch, -1);
    EXPECT_NE(box.find("Settings could not be saved."), std::string::npos) << box;
    EXPECT_EQ(headless::pendingKeys(), 0u);
    std::vector<ProgramRun> runs = recordedRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].program, "DUKE3D.EXE");
    EXPECT_EQ(scratch.read("KOR-BOT.SET"), "the user's, made read-only");
}

TEST_F(SaveAndLaunch, AJournalLeftOverIsPlayedBackBeforeTheChecks) {
    Lines before = gameDirectoryFiles();
    // The journal names the level before the file exists, as in a launch that was stopped halfway.
    // Playing it back must delete E3L1.MAP.
    ASSERT_TRUE(generate::beginJournal({"E3L1.MAP"}));
    scratch.write("E3L1.MAP", mapBytes(1));  // extracted by a launch that was killed
    EXPECT_EQ(generate::saveAndLaunch(), -1);
    std::vector<ProgramRun> runs = recordedRuns();
    ASSERT_FALSE(runs.empty());
    // The first run is the extractor's. The old level is already missing from its listing, so the
    // playback came before it.
    EXPECT_EQ(runs[0].files, with(before, {"KOR-BOT.JNL", "KOR-BOT.SET"}));  // this launch's own journal
    EXPECT_EQ(gameDirectoryFiles(), with(before, {"KOR-BOT.SET"}));
}

TEST_F(SaveAndLaunch, NetworkGameBacksUpCommitDataAndPutsItBack) {
    multiplayer();
    run(generate::saveAndLaunch, -1);  // the key answers the launcher's prompt
    std::vector<ProgramRun> runs = recordedRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].program, "COMMIT.EXE");
    // Seen while the launcher runs: KOR-BOT.DAT is the backup of COMMIT.DAT. It and the other
    // working files must be gone once the launch is over.
    EXPECT_EQ(runs[1].files, with(gameFiles, {"COMMIT.DAT", "DUKE3D.CFG", "KOR-BOT.CON", "KOR-BOT.DAT", "KOR-BOT.INI",
                                              "KOR-BOT.JNL", "KOR-BOT.MAP", "KOR-BOT.SET"}));
    // The line ends are part of the search, so only a whole line with the value 3 matches.
    EXPECT_NE(runs[1].seen["COMMIT.DAT"].find("\nCOMMTYPE = 3\r\n"), std::string::npos);
    EXPECT_EQ(gameDirectoryFiles(), with(gameFiles, {"COMMIT.DAT", "DUKE3D.CFG", "KOR-BOT.SET"}));
    EXPECT_EQ(scratch.read("COMMIT.DAT"), CommitData);
    EXPECT_EQ(scratch.read("DUKE3D.CFG"), GameConfig);
}

TEST_F(SaveAndLaunch, StaleBackupIsPutBackBeforeAndAfterTheGame) {
    multiplayer();
    // Only the backup has the PAUSE line. Finding it in the file the launcher saw proves that the
    // backup was put back first and the new COMMIT.DAT made from it, not from the broken one.
    const std::string untouched = "[Commit]\r\nCOMMTYPE = 1\r\nPAUSE = 0\r\nNUMPLAYERS = 2\r\n";
    scratch.write("COMMIT.DAT", "\r\n[Commit]\r\nCOMMTYPE = 3\r\nNUMPLAYERS = 8\r\n");  // as a broken run left it
    // In small letters, so the backup has to be found whatever the case of its name.
    scratch.write("kor-bot.dat", untouched);
    run(generate::saveAndLaunch, -1);
    std::vector<ProgramRun> runs = recordedRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NE(runs[1].seen["COMMIT.DAT"].find("\nPAUSE = 0\r\n"), std::string::npos) << runs[1].seen["COMMIT.DAT"];
    EXPECT_EQ(scratch.read("COMMIT.DAT"), untouched);
    EXPECT_FALSE(scratch.exists("kor-bot.dat"));
}

TEST_F(SaveAndLaunch, BackupStaysAndTheFailureIsShownWhenCommitDataCannotBePutBack) {
    multiplayer();
    // The launcher leaves a folder where COMMIT.DAT was, so the copy back cannot be made.
    installStandIn("COMMIT.EXE", "rm commit.dat COMMIT.DAT 2>/dev/null; mkdir COMMIT.DAT");
    headless::pushKeys({headless::Space});  // the launcher's prompt; the next key closes the message
    std::string box = run(generate::saveAndLaunch, -1);
    EXPECT_NE(box.find("Error writing COMMIT.DAT"), std::string::npos) << box;
    EXPECT_EQ(headless::pendingKeys(), 0u);
    EXPECT_EQ(scratch.read("KOR-BOT.DAT"), CommitData);  // made new, so in capitals
    EXPECT_FALSE(scratch.exists("KOR-BOT.INI"));
    // The journal stays with it, and once COMMIT.DAT can be written again it is put back.
    ASSERT_TRUE(scratch.exists("KOR-BOT.JNL"));
    std::filesystem::remove("COMMIT.DAT");
    generate::playBackJournal();
    EXPECT_EQ(scratch.read("COMMIT.DAT"), CommitData);
    EXPECT_FALSE(scratch.exists("KOR-BOT.DAT"));
    EXPECT_FALSE(scratch.exists("KOR-BOT.JNL"));
}

// PATH holds only the few tools the stand-ins use, so that dosbox cannot be found.
class PathWithoutDosbox {
public:
    // Must be built before a test lists the directory, because it adds the TOOLS folder there. The
    // old PATH is kept so that the destructor can put it back, also when an ASSERT leaves the test
    // early.
    PathWithoutDosbox() : saved(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "") {
        std::filesystem::path tools = std::filesystem::current_path() / "TOOLS";
        std::filesystem::create_directories(tools);
        for (const char* tool : {"ls", "wc", "mkdir", "tr", "cp"}) {
            for (const char* folder : {"/usr/bin/", "/bin/"}) {
                std::filesystem::path found = std::string(folder) + tool;
                if (!std::filesystem::exists(found)) continue;
                std::filesystem::create_symlink(found, tools / tool);
                // One link per tool is enough. Where both folders hold the tool, a second
                // create_symlink() under the same name would throw.
                break;
            }
        }
        setenv("PATH", tools.c_str(), 1);
    }
    ~PathWithoutDosbox() { setenv("PATH", saved.c_str(), 1); }

private:
    std::string saved;
};

// The letters MZ open a DOS executable; the zeros bring the file to 64 bytes, the size of the
// basic header.
const std::string DosProgram = "MZ" + std::string(62, '\0');

TEST_F(SaveAndLaunch, DosProgramsNeedDosboxBeforeAnythingIsPrepared) {
    PathWithoutDosbox noDosbox;
    struct Case {
        const char* what;
        int16_t gameType;
        const char* dosProgram;
        const char* message;
    } cases[] = {
        {"the game", 6, "DUKE3D.EXE", "DOSBox is needed to run DUKE3D.EXE."},
        {"the extractor of an absent map", 6, "GRPUNPAK.EXE", "DOSBox is needed to run GRPUNPAK.EXE."},
        {"the launcher of a network game", 9, "COMMIT.EXE", "DOSBox is needed to run COMMIT.EXE."},
    };
    multiplayer();
    for (const Case& c : cases) {
        value(settings::GameType) = c.gameType;
        std::string program = scratch.read(c.dosProgram);
        scratch.write(c.dosProgram, DosProgram);
        Lines expected = with(gameDirectoryFiles(), {"KOR-BOT.SET"});
        std::sort(expected.begin(), expected.end());
        // From the second pass on KOR-BOT.SET is already in the listing, and with() adds it again.
        // unique() drops only neighbours, so the list has to be sorted before it.
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        std::string box = run(generate::saveAndLaunch, 0);
        EXPECT_NE(box.find(c.message), std::string::npos) << c.what << ": " << box;
        EXPECT_EQ(gameDirectoryFiles(), expected) << c.what;
        EXPECT_TRUE(recordedRuns().empty()) << c.what;
        scratch.write(c.dosProgram, program);
    }
    // A launcher and an extractor that will not run need nothing.
    value(settings::GameType) = 6;
    scratch.write("COMMIT.EXE", DosProgram);
    scratch.write("GRPUNPAK.EXE", DosProgram);
    // With the map present the extractor is not needed, and game type 6 does not use the launcher.
    // That both are DOS programs must then not stop the launch.
    scratch.write("E1L1.MAP", mapBytes(7));
    EXPECT_EQ(generate::saveAndLaunch(), -1);
    ASSERT_EQ(recordedRuns().size(), 1u);
    EXPECT_EQ(recordedRuns()[0].program, "DUKE3D.EXE");
}

TEST_F(SaveAndLaunch, APhoneNumberDosboxCannotDialIsReportedBeforeAnythingIsPrepared) {
    // A dosbox that is there but never gets to run.
    std::filesystem::create_directories("BIN");
    scratch.write("BIN/dosbox", "#!/bin/sh\nexit 1\n");
    std::filesystem::permissions("BIN/dosbox", std::filesystem::perms::owner_all);
    std::string path = std::getenv("PATH");
    setenv("PATH", ((scratch.path() / "BIN").string() + ":" + path).c_str(), 1);
    multiplayer();
    scratch.write("COMMIT.EXE", DosProgram);
    value(settings::ConnectType) = 13;
    settings::setSlotText(value(settings::PhoneSlot), "911");
    // Both game types must give the same refusal, with COMMIT.DAT still as the user left it.
    for (int16_t gameType : {7, 8}) {
        value(settings::GameType) = gameType;
        Lines expected = with(gameDirectoryFiles(), {"KOR-BOT.SET"});
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        std::string box = run(generate::saveAndLaunch, 0);
        EXPECT_NE(box.find("Phone Number 911 is not an address."), std::string::npos) << box;
        EXPECT_TRUE(menuScreenAroundTheBox());
        EXPECT_EQ(gameDirectoryFiles(), expected);
        EXPECT_EQ(scratch.read("COMMIT.DAT"), CommitData);
    }
    // Put back by hand at the end. The checks above are EXPECTs, which do not return on failure,
    // so this line is still reached after one of them fails.
    setenv("PATH", path.c_str(), 1);
}

using GenerateMapAndCon = GameDirectory;

TEST_F(GenerateMapAndCon, AnExtractorThatNeedsDosboxIsReportedBeforeItRuns) {
    PathWithoutDosbox noDosbox;
    scratch.write("GRPUNPAK.EXE", DosProgram);
    Lines before = gameDirectoryFiles();
    // This command gives 0 both when it fails and when it succeeds, so the text in the box is what
    // tells the two apart.
    std::string box = run(generate::generateMapAndCon, 0);
    EXPECT_NE(box.find("DOSBox is needed to run GRPUNPAK.EXE."), std::string::npos) << box;
    EXPECT_TRUE(menuScreenAroundTheBox());
    // Not even KOR-BOT.SET is new: unlike a launch, this command does not save the settings.
    EXPECT_EQ(gameDirectoryFiles(), before);

    scratch.write("E1L1.MAP", mapBytes(7));
    box = run(generate::generateMapAndCon, 0);
    EXPECT_NE(box.find("MAP & CON are generated!"), std::string::npos) << box;
    EXPECT_TRUE(recordedRuns().empty());
}

TEST_F(GenerateMapAndCon, LeavesMapAndControlFileAndNothingElse) {
    // The command starts no game, so it must work without the game's program and the add-on's
    // group file.
    for (const char* name : {"DUKE3D.EXE", "KOR-BOT.GRP"}) std::filesystem::remove(name);
    value(settings::AllStandardMaps) = 1;  // not looked at here
    Lines before = gameDirectoryFiles();
    std::string box = run(generate::generateMapAndCon, 0);
    EXPECT_NE(box.find("MAP & CON are generated!"), std::string::npos) << box;
    EXPECT_TRUE(menuScreenAroundTheBox());
    std::vector<ProgramRun> runs = recordedRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments, (Lines{"DUKE3D.GRP", "E1L1.MAP"}));
    // The result stays and the extracted E1L1.MAP goes. There is no journal and no settings file
    // either.
    EXPECT_EQ(gameDirectoryFiles(), with(before, {"KOR-BOT.MAP", "KOR-BOT.CON"}));
    EXPECT_EQ(mapTag(scratch.read("KOR-BOT.MAP")), 100);
    EXPECT_TRUE(patched(scratch.read("KOR-BOT.MAP")));
}

TEST_F(GenerateMapAndCon, Failures) {
    struct Case {
        const char* what;
        const char* missing;
        const char* message;
        Lines leftBehind;
    } cases[] = {
        {"no game group", "DUKE3D.GRP", "Group file DUKE3D.GRP could not be found.", {}},
        {"no extractor", "GRPUNPAK.EXE", "Program GRPUNPAK.EXE could not be found.", {}},
        {"no control template", "KOR-BOT.CTP", "Control file KOR-BOT.CTP could not be found.", {"E1L1.MAP"}},
    };
    for (const Case& c : cases) {
        std::string bytes = scratch.read(c.missing);
        std::filesystem::remove(c.missing);
        Lines expected = with(gameDirectoryFiles(), c.leftBehind);
        std::string box = run(generate::generateMapAndCon, 0);
        EXPECT_NE(box.find(c.message), std::string::npos) << c.what << ": " << box;
        EXPECT_EQ(gameDirectoryFiles(), expected) << c.what;
        EXPECT_TRUE(menuScreenAroundTheBox()) << c.what;
        scratch.write(c.missing, bytes);
        // The file was removed and is made anew, so the right to execute it has to be given again
        // before it can serve as a program in the next case.
        std::filesystem::permissions(c.missing, std::filesystem::perms::owner_all);
    }
}

}  // namespace
