/*
 * Saves settings and launches the game in a directory full of awkward entries, and checks what
 * that leaves behind. Each HostileCase spoils the directory with its `make`; the parameterised
 * test then runs the action under an AccessWatch on the folder around it, looks for surviving
 * links and calls the case's own `check`. That order matters, since some makers and checks touch
 * the outside folder themselves. Two further tests share the fixture: one lists maps for the
 * picker, the other launches with a COMMIT.DAT that is a link.
 */
#include "game_directory.h"

#include "generate/commands.h"
#include "screen/dialogs.h"
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

// Game directories that map packs, archives and hand-editing leave behind: links where the
// program makes its files, things that are no regular files where it reads them, and one
// name in several letter cases. Nothing outside the directory may be read or written.

namespace {

namespace fs = std::filesystem;
using launch::testing::recordedRuns;

// The order counts: the test adds 5 to a launching action to get its GameType, so Local (1) gives
// 6 and Network (4) gives 9.
enum class Action { Save, Local, Modem, Serial, Network };

const char* actionName(Action action) {
    switch (action) {
    case Action::Save: return "Save";
    case Action::Local: return "Local";
    case Action::Modem: return "Modem";
    case Action::Serial: return "Serial";
    case Action::Network: return "Network";
    }
    return "?";
}

// The files the action makes in the game directory, in capitals.
std::vector<std::string> madeBy(Action action) {
    // The lists build on each other: one name for Save, five for Local, eight for Modem, Serial
    // and Network. The test compares them with names passed through upper().
    std::vector<std::string> names = {"KOR-BOT.SET.KORBOT-TMP"};
    if (action == Action::Save) return names;
    for (const char* name : {"KOR-BOT.MAP", "KOR-BOT.CON", "@~A1532D.TMP", "E1L1.MAP"}) names.emplace_back(name);
    if (action == Action::Local) return names;
    for (const char* name : {"KOR-BOT.INI", "KOR-BOT.DAT", "COMMIT.DAT.KORBOT-TMP"}) names.emplace_back(name);
    return names;
}

// Changes ASCII letters only, whatever the locale, and leaves other bytes alone: "@~a1532d.tmp"
// becomes "@~A1532D.TMP" and so matches madeBy().
std::string upper(std::string name) {
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return name;
}

// A network launch turns COMMTYPE 1 into 3 and the socket number into ~, so a file that was not
// put back differs from this text.
const std::string CommitData = "[Commit]\r\nCOMMTYPE = 1\r\nNUMPLAYERS = 2\r\nSOCKETNUMBER = 34889\r\nCONNECTTYPE = 0\r\n";

struct HostileCase {
    const char* what;
    std::function<void(const fs::path& outside)> make;  // in the game directory
    Action action;
    const char* message;  // empty: the action goes through
    std::function<void()> check = [] {};
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.what << " / " << actionName(c.action); }

// The TEST_F tests use this fixture too and have no parameter, so SetUp must not call GetParam().
class HostileDirectory : public faults::GameDirectory, public testing::WithParamInterface<HostileCase> {
public:
    void SetUp() override {
        GameDirectory::SetUp();
        faults::writeFile("DUKE3D.CFG", "[Comm Setup]\r\nPlayerName = \"Someone\"\r\n");
        faults::writeFile("COMMIT.DAT", CommitData);
        chooseMap("E1L1.MAP", false);
    }
};

// Links where the program makes every one of its files, pointing at files outside.
void linksInPlaceOfGeneratedFiles(const fs::path& outside) {
    for (const char* name : {"KOR-BOT.CON", "KOR-BOT.INI", "kor-bot.dat", "kor-bot.map", "@~a1532d.tmp",
                             "KOR-BOT.SET.korbot-tmp", "COMMIT.DAT.korbot-tmp"}) {
        faults::writeFile(outside / (std::string("victim-") + name), "the user's own file");
        fs::create_symlink(outside / (std::string("victim-") + name), name);
    }
    // A plain file beside the link kor-bot.map, so one DOS name stands here twice, in two cases.
    faults::writeFile("KOR-BOT.MAP", "left from a run that was stopped");
    // The target does not exist: writing through this link would create it, which linksCheck()
    // looks for.
    fs::create_symlink(outside / "nothing-yet", "E1L1.MAP");  // the level to extract
}

void linksCheck() {
    // Not one of the user's files outside has changed.
    for (const auto& entry : fs::directory_iterator(fs::current_path().parent_path())) {
        if (entry.path().filename().string().rfind("victim-", 0) == 0) {
            EXPECT_EQ(faults::readFile(entry.path()), "the user's own file") << entry.path();
        }
    }
    EXPECT_FALSE(fs::exists(fs::current_path().parent_path() / "nothing-yet"));
}

// Opening a fifo to read normally blocks until a writer comes, so code that opens it without
// looking at its type would hang. A failed assertion here leaves only this helper, not the test.
void mkfifoHere(const char* name) { ASSERT_EQ(mkfifo(name, 0600), 0) << name; }

// /dev/zero never reaches an end, so reading it whole would not finish. The old file goes first
// because create_symlink fails on a name that exists.
void replaceWithLinkToZero(const char* name) {
    fs::remove(name);
    fs::create_symlink("/dev/zero", name);
}

TEST_P(HostileDirectory, NothingOutsideIsTouchedAndNoLinkIsLeft) {
    const HostileCase& c = GetParam();
    // Comes before the watch starts, since the maker of the links writes the victim files outside.
    c.make(outside);
    if (c.action != Action::Save) settings::value(settings::GameType) = static_cast<int16_t>(static_cast<int>(c.action) + 5);

    faults::AccessWatch watch(outside, "GAME");
    if (c.action == Action::Save) {
        settings::saveSettings();
    } else if (c.message[0] == '\0') {
        platform::headless::pushKeys({platform::headless::Space});  // the launcher's prompt
        EXPECT_EQ(generate::saveAndLaunch(), -1);
    } else {
        std::string box = runShowingMessage(generate::saveAndLaunch, 0);
        EXPECT_NE(box.find(c.message), std::string::npos) << box;
    }
    // Asked before c.check(), because linksCheck() reads outside itself. Comparing with an empty
    // vector makes a failure print what was touched.
    EXPECT_EQ(watch.touched(), std::vector<std::string>{});

    std::vector<std::string> made = madeBy(c.action);
    for (const auto& entry : fs::directory_iterator(".")) {
        std::string name = upper(entry.path().filename().string());
        // A missing file passes, and so does a link under another name, such as DUKE3D.CFG
        // pointing at /dev/zero.
        if (std::find(made.begin(), made.end(), name) != made.end()) {
            EXPECT_FALSE(entry.is_symlink()) << entry.path() << " is still a link";
        }
    }
    c.check();
}

INSTANTIATE_TEST_SUITE_P(
    Directories, HostileDirectory,
    testing::Values(
        HostileCase{"LinksInPlaceOfGeneratedFiles", linksInPlaceOfGeneratedFiles, Action::Save, "", linksCheck},
        HostileCase{"LinksInPlaceOfGeneratedFiles", linksInPlaceOfGeneratedFiles, Action::Local, "", linksCheck},
        HostileCase{"LinksInPlaceOfGeneratedFiles", linksInPlaceOfGeneratedFiles, Action::Modem, "", linksCheck},
        HostileCase{"LinksInPlaceOfGeneratedFiles", linksInPlaceOfGeneratedFiles, Action::Serial, "", linksCheck},
        HostileCase{"LinksInPlaceOfGeneratedFiles", linksInPlaceOfGeneratedFiles, Action::Network, "", linksCheck},
        HostileCase{"SettingsFileIsAFifo", [](auto&) { mkfifoHere("KOR-BOT.SET"); }, Action::Save, "",
                    [] { EXPECT_EQ(fs::file_size("KOR-BOT.SET"), 445u); }},
        HostileCase{"GameProgramIsAFifo", [](auto&) { fs::remove("DUKE3D.EXE"); mkfifoHere("DUKE3D.EXE"); },
                    Action::Local, "Program DUKE3D.EXE could not be found."},
        HostileCase{"GroupFileIsAFolder", [](auto&) { fs::remove("DUKE3D.GRP"); fs::create_directory("DUKE3D.GRP"); },
                    Action::Local, "Group file DUKE3D.GRP could not be found."},
        HostileCase{"ChosenMapIsAFifo", [](auto&) { mkfifoHere("MINE.MAP"); settings::value(settings::UserMap) = 1;
                                                    settings::setSlotText(settings::value(settings::MapNameSlot), "MINE.MAP"); },
                    Action::Local, "Map file MINE.MAP could not be found."},
        HostileCase{"TemplateIsTheEndlessDevice", [](auto&) { replaceWithLinkToZero("KOR-BOT.CTP"); }, Action::Local,
                    "Control file KOR-BOT.CTP could not be found."},
        HostileCase{"GameConfigurationIsTheEndlessDevice", [](auto&) { replaceWithLinkToZero("DUKE3D.CFG"); },
                    Action::Network, "Could not find the Duke3D-file 'DUKE3D.CFG'"},
        HostileCase{"LauncherIsAFifo", [](auto&) { fs::remove("COMMIT.EXE"); mkfifoHere("COMMIT.EXE"); },
                    Action::Network, "Could not find the Duke3D-file 'COMMIT.EXE'"},
        HostileCase{"LauncherDataIsAFifo", [](auto&) { fs::remove("COMMIT.DAT"); mkfifoHere("COMMIT.DAT"); },
                    Action::Modem, "Could not find Duke3D-file 'COMMIT.DAT'"},
        // The capitals are the file: the launch changes COMMIT.DAT and puts it back from its own
        // backup; commit.dat is never read or written.
        HostileCase{"LauncherDataInTwoCases", [](auto&) { faults::writeFile("commit.dat", "[Commit]\r\nCOMMTYPE = 9\r\n");
                                                          launch::testing::installStandIn(
                                                              "COMMIT.EXE", "cp COMMIT.DAT \"$run/COMMIT.DAT.seen\""); },
                    Action::Network, "",
                    [] {
                        EXPECT_EQ(faults::readFile("COMMIT.DAT"), CommitData);
                        EXPECT_EQ(faults::readFile("commit.dat"), "[Commit]\r\nCOMMTYPE = 9\r\n");
                        // Run folders are numbered from 0 and the launcher is the last run: with
                        // two runs its folder is "1".
                        std::string launcherRun = std::to_string(recordedRuns().size() - 1);
                        std::string seen = faults::readFile(fs::path(launch::testing::RecordFolder) / launcherRun / "COMMIT.DAT.seen");
                        EXPECT_NE(seen.find("\r\nCOMMTYPE = 3\r\nNUMPLAYERS = 2\r\nSOCKETNUMBER = ~\r\n"), std::string::npos)
                            << seen;
                    }},
        HostileCase{"SettingsFileInTwoCases", [](auto&) { settings::saveSettings(); faults::writeFile("kor-bot.set", "not ours"); },
                    Action::Save, "",
                    [] {
                        // kor-bot.set holds 8 bytes, so the size shows which of the two files is
                        // the saved one.
                        EXPECT_EQ(fs::file_size("KOR-BOT.SET"), 445u);
                        EXPECT_EQ(faults::readFile("kor-bot.set"), "not ours");
                    }}),
    [](const testing::TestParamInfo<HostileCase>& info) {
        // Five cases share one text, so the action is added to keep the names unique, as in
        // LinksInPlaceOfGeneratedFilesModem.
        return std::string(info.param.what) + actionName(info.param.action);
    });

// The picker offers what the DOS game can open by name, sorted, one spelling per name, and never
// the map the launch makes.
TEST_F(HostileDirectory, PickerOffersShortDosNamesOnly) {
    // Three of these twelve names are to be offered. LONGNAME1 has nine characters where DOS
    // allows eight, and a.map and A.MAP count once. The literal with \x9c is split because the
    // escape would otherwise take the B and E after it as hex digits.
    for (const char* name : {"E1L1.MAP", "dukedm.map", "LONGNAME1.MAP", "ABCDEFGHIJKLMNOPQRS.MAP", "\xc3\x9c" "BER.MAP",
                             "*.MAP", "E?L1.MAP", "TWO WORDS.MAP", "KOR-BOT.MAP", "kor-bot.map", "a.map", "A.MAP"}) {
        faults::writeFile(name, faults::mapBytes(1));
    }
    // This link and the fifo have good DOS names; only what they are keeps them out.
    fs::create_symlink("/dev/zero", "ZERO.MAP");
    mkfifoHere("FIFO.MAP");
    screen::UserMapList list;
    EXPECT_EQ(screen::listMapFiles(list, screen::UserMapCapacity), 3);
    EXPECT_STREQ(list[0], "A.MAP");
    EXPECT_STREQ(list[1], "E1L1.MAP");
    // Last because the order goes by byte value: 'd' (0x64) comes after 'E' (0x45).
    EXPECT_STREQ(list[2], "dukedm.map");
}

// COMMIT.DAT is the user's: changed for the game and put back, it stays the link it was, and the
// shared file it points to keeps its permission bits.
TEST_F(HostileDirectory, LauncherDataThatIsALinkStaysOne) {
    // A folder of its own, so that the count at the end sees only commit.dat and whatever the
    // launch left beside it.
    fs::create_directory(outside / "shared");
    fs::remove("COMMIT.DAT");
    faults::writeFile(outside / "shared" / "commit.dat", CommitData);
    // Not the mode a new file commonly gets, so a replacement that did not carry it over would
    // show.
    fs::permissions(outside / "shared" / "commit.dat", fs::perms(0640));
    fs::create_symlink(outside / "shared" / "commit.dat", "COMMIT.DAT");
    launch::testing::installStandIn("COMMIT.EXE", "cp COMMIT.DAT \"$run/COMMIT.DAT.seen\"");
    settings::value(settings::GameType) = 9;
    platform::headless::pushKeys({platform::headless::Space});
    EXPECT_EQ(generate::saveAndLaunch(), -1);

    std::string launcherRun = std::to_string(recordedRuns().size() - 1);
    std::string seen = faults::readFile(fs::path(launch::testing::RecordFolder) / launcherRun / "COMMIT.DAT.seen");
    EXPECT_NE(seen.find("COMMTYPE = 3"), std::string::npos) << seen;  // it was changed for the game
    EXPECT_TRUE(fs::is_symlink("COMMIT.DAT"));
    EXPECT_EQ(faults::readFile(outside / "shared" / "commit.dat"), CommitData);
    EXPECT_EQ(fs::status(outside / "shared" / "commit.dat").permissions(), fs::perms(0640));
    EXPECT_EQ(std::distance(fs::directory_iterator(outside / "shared"), {}), 1);  // no temporary left
}

}  // namespace
