/*
 * Runs the setup program's start, main menu and way out on a headless console and checks the
 * screen, the settings and the files left behind. A test queues its keys and check steps first and
 * then calls runSetup or runMainMenu, which work through the queue in order, so a step sees the
 * screen as the keys before it left it. A queue for a whole run has to end with keys that leave
 * the main menu. The settings are shared by all tests, which is why they are reset before each
 * test and again wherever a value must be shown to come from a file.
 */
#include "shell/startup.h"

#include "generate/journal.h"
#include "menu/menu_tree.h"
#include "platform/terminal/console.h"
#include "platform/terminal/headless.h"
#include "screen/area.h"
#include "screen/screen_testing.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "support/file_size_limit.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace screen::testing;
using namespace settings;
using platform::headless::pushStep;
using platform::headless::rowText;

// Ext sets the arrow keys apart from plain characters; without it 80 and 72 would be the letters P
// and H.
constexpr int Down = Ext + 80, Up = Ext + 72;
constexpr int Enter = 13, Escape = 27, Space = 32;
// Leaves the main menu and answers the save question with "No".
const std::vector<int> LeaveWithoutSaving = {Escape, Down, Enter};

class Startup : public ::testing::Test {
protected:
    // The scratch directory is a member and so exists before this runs. The exit picture test
    // calls SetUp again to begin a second run in the same directory.
    void SetUp() override {
        startOnPatternedScreen();
        restoreDefaults();
    }
    testing_support::ScratchDirectory directory;
};

TEST_F(Startup, BannerPrintsItsTextsAndWaits) {
    platform::headless::start();
    shell::showBanner();
    // The recorded waits must match entry for entry: one of 1000, twenty-seven of 5 and one of
    // 300, 29 in all.
    std::vector<int> expected{1000};
    expected.insert(expected.end(), 27, 5);
    expected.push_back(300);
    EXPECT_EQ(platform::headless::delays(), expected);
    EXPECT_EQ(rowText(0), "\xc9" + std::string(78, '\xcd') + "\xbb");
    // The 23 blanks, 35 characters of title and 20 blanks fill the 78 columns between the borders,
    // so a title of another length needs its padding changed too.
    EXPECT_EQ(rowText(1), "\xba" + std::string(23, ' ') + "Duke Nukem 3D - KOR-BOT Version 3.0" + std::string(20, ' ') + "\xba");
    EXPECT_EQ(rowText(2), "\xc8" + std::string(78, '\xcd') + "\xbc");
    // The last column counts as part of the range: 0 to 27 covers the 28 characters of this text.
    EXPECT_EQ(rowText(3, 0, 27), "KB_Startup: Keyboard started");
    EXPECT_EQ(rowText(4, 0, 28), "Using Setup file: KOR-BOT.SET");
    for (int row = 5; row < platform::ScreenRows; ++row) EXPECT_EQ(rowText(row), std::string(80, ' ')) << row;
    EXPECT_FALSE(platform::cursorVisible());
}

TEST_F(Startup, CommDefaultsComeFromTheGamesConfiguration) {
    struct Case {
        const char* file;  // null: no DUKE3D.CFG
        std::vector<std::string> expected;  // init, hangup, COM port, speed, IRQ, UART
    };
    // A ~ is not the same as a missing entry: ComPort = ~ gives "Default", while no entry leaves
    // "2". The unquoted ATZ&F ends up empty instead of keeping ATZ. ComPort = 4 is passed over
    // because it stands under [Setup], and the long quoted string is cut to its first 52
    // characters.
    const Case cases[] = {
        {nullptr, {"ATZ", "ATH", "2", "9600", "Default", "Default"}},
        {"[Comm Setup]\r\nComPort = ~\r\nPortSpeed = ~\r\nIrqNumber = ~\r\nUartAddress = ~\r\n"
         "InitString = ATZ&F\r\nHangupString = \"ATH0\" ; hang up\r\n",
         {"", "ATH0", "Default", "9600", "Default", "Default"}},
        {"[Setup]\r\nComPort = 4\r\n[Comm Setup]\r\nComPort = 3\r\nPortSpeed = 38400\r\nIrqNumber = 5\r\n"
         "UartAddress = 0x2f8\r\n",
         {"ATZ", "ATH", "3", "38400", "5", "0x2f8"}},
        {"[Comm Setup]\r\nInitString = \"AT&F&C1&D2 and a text far longer than any modem string can be kept\"\r\n",
         {"AT&F&C1&D2 and a text far longer than any modem stri", "ATH", "2", "9600", "Default", "Default"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        restoreDefaults();
        // Each write replaces the file of the case before, and nothing deletes it, so the case
        // without a file must stay first. The lower-case name also shows that the lookup ignores
        // case.
        if (c.file != nullptr) directory.write("duke3d.cfg", c.file);
        shell::readCommDefaults();
        const SettingId slots[] = {InitStringSlot, HangupStringSlot, ComPortSlot, PortSpeedSlot, IrqSlot, UartSlot};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(std::string(slotOf(slots[i])), c.expected[static_cast<std::size_t>(i)]);
    }
}

TEST_F(Startup, CommDefaultsRebuildThePriorityListFirst) {
    const int16_t order[] = {5, 4, 3, 2, 1};
    // The cast relies on the priority ids following one another. No DUKE3D.CFG is written in this
    // test, so the list has to be rebuilt even when there is no file to read.
    for (int i = 0; i < WeaponCount; ++i) value(static_cast<SettingId>(PriorityWeapon1 + i)) = order[i];
    shell::readCommDefaults();
    EXPECT_STREQ(WeaponPriorityList[0], "Shrinker");
    EXPECT_STREQ(WeaponPriorityList[4], "Pistol");
}

TEST_F(Startup, TheSettingsFileIsReadAfterTheGamesConfigurationAndWins) {
    setSlotText(value(ComPortSlot), "4");
    setSlotText(value(InitStringSlot), "ATSAVED");
    saveSettings();
    // Wipes the saved values from memory, so that "4" and "ATSAVED" can only come back from the
    // settings file.
    restoreDefaults();
    directory.write("DUKE3D.CFG", "[Comm Setup]\r\nComPort = 1\r\nInitString = \"ATCFG\"\r\nIrqNumber = 7\r\n");
    pushKeyList(LeaveWithoutSaving);
    shell::runSetup(false);
    EXPECT_STREQ(slotOf(ComPortSlot), "4");
    EXPECT_STREQ(slotOf(InitStringSlot), "ATSAVED");
    // The 7 from DUKE3D.CFG loses even to a saved "Default": the settings file replaces entries
    // the user never touched as well.
    EXPECT_STREQ(slotOf(IrqSlot), "Default");
}

TEST_F(Startup, ASettingsFileWithTheCustomDifficultyStartsWithTheCustomProfile) {
    value(Difficulty) = 4;
    value(CustomMaxHealth) = 333;
    saveSettings();
    restoreDefaults();
    pushKeyList({Enter});  // Bot Options
    pushStep([] { EXPECT_NE(rowText(7).find("Bot Difficulty ( What are you...? )"), std::string::npos); });
    // This Escape closes Bot Options; LeaveWithoutSaving brings its own for the main menu.
    pushKeyList({Escape});
    pushKeyList(LeaveWithoutSaving);
    shell::runSetup(false);
    EXPECT_TRUE(customProfileInForce());
    EXPECT_EQ(profileValue(CustomMaxHealth), 333);
}

TEST_F(Startup, TitleScreenLiesUnderTheMainMenu) {
    // The step is first in the queue, so it looks at the screen before any key has reached the
    // main menu.
    pushStep([] {
        std::string title = "    Duke 3D 1.4/1.5 KOR-BOT Setup Version 3.0";
        EXPECT_EQ(rowText(0), title + std::string(80 - title.size(), ' '));
        EXPECT_TRUE(runHasAttribute(0, 0, 80, screen::AttrHelpLine));
        EXPECT_EQ(rowText(1), std::string(80, '\xb0'));
        EXPECT_TRUE(runHasAttribute(0, 12, 22, screen::AttrBackdrop));
        EXPECT_EQ(charAt(79, 24), ' ');
        EXPECT_EQ(attrAt(79, 24), screen::AttrHelpLine);
        EXPECT_NE(rowText(6).find("Main Menu"), std::string::npos);
    });
    pushKeyList(LeaveWithoutSaving);
    shell::runSetup(false);
}

TEST_F(Startup, EscapeAtTheSaveQuestionReturnsToTheSameItem) {
    pushKeyList({Down, Down, Space, Escape, Escape});
    pushStep([] {
        // The items take one row each from row 10, so two Downs put the highlight on row 12, and
        // row 10, where it started, must be back in the normal colours.
        EXPECT_EQ(attrAt(24, 12), screen::AttrSelected);  // "Map Selection"
        EXPECT_EQ(attrAt(24, 10), screen::AttrText);
    });
    pushKeyList(LeaveWithoutSaving);
    shell::runSetup(false);
    EXPECT_FALSE(directory.exists("KOR-BOT.SET"));
}

TEST_F(Startup, TheSaveQuestionWritesTheFileOnlyOnYes) {
    saveSettings();
    const std::string before = directory.read("KOR-BOT.SET");
    // The modem joke toggle is the fifth item.
    const std::vector<int> flipJoke = {Down, Down, Down, Down, Space, Escape};

    // The Escape that ends flipJoke opens the save question with "Yes" highlighted: Down and Enter
    // answer "No" here, and Enter alone answers "Yes" in the second run.
    pushKeyList(flipJoke + std::vector<int>{Down, Enter});
    shell::runSetup(false);
    EXPECT_EQ(directory.read("KOR-BOT.SET"), before);

    restoreDefaults();
    startOnPatternedScreen();
    pushKeyList(flipJoke + std::vector<int>{Enter});
    shell::runSetup(false);
    EXPECT_NE(directory.read("KOR-BOT.SET"), before);
    // Without this reset the flipped value left in memory by the run would satisfy the check even
    // if the file did not hold it.
    restoreDefaults();
    loadSettings();
    EXPECT_EQ(value(ModemJoke), 1 - DefaultSettings.values[ModemJoke]);
}

TEST_F(Startup, ASaveThatFailsIsToldAndTheMenuComesBackToAnswerAgain) {
    // A folder where the settings file belongs: no file can replace it.
    std::filesystem::create_directory(directory.path() / "KOR-BOT.SET");
    pushKeyList({Down, Down, Down, Down, Space, Escape, Enter});
    std::string box;
    pushStep([&] {
        for (int row = 10; row <= 14; ++row) box += rowText(row, 15, 65) + "\n";
    });
    pushKeyList({Space});
    pushStep([&] {
        EXPECT_EQ(attrAt(28, 14), screen::AttrSelected);  // the main menu, on the modem joke
        std::filesystem::remove(directory.path() / "KOR-BOT.SET");  // the user puts it right
    });
    // The toggle is not pressed again, so the flipped value has to survive the failed save for the
    // second "Yes" to write it.
    pushKeyList({Escape, Enter});
    shell::runSetup(false);
    EXPECT_NE(box.find("Settings could not be saved."), std::string::npos) << box;
    // An empty queue proves that the message and the second question really came up and took their
    // keys.
    EXPECT_EQ(platform::headless::pendingKeys(), 0u);
    restoreDefaults();
    loadSettings();
    EXPECT_EQ(value(ModemJoke), 1 - DefaultSettings.values[ModemJoke]);
}

// A launch stopped where nothing could clean up, on a disk since grown too full to put
// COMMIT.DAT back: the start says so over the title screen and keeps the backup for a next try.
TEST_F(Startup, ALeftLaunchWhoseCommitDataCannotBePutBackIsTold) {
    directory.write("COMMIT.DAT", "[Commit]\r\nCOMMTYPE = 3\r\n");
    directory.write("KOR-BOT.DAT", "[Commit]\r\nCOMMTYPE = 1\r\n");
    ASSERT_TRUE(generate::beginJournal({}));
    ASSERT_TRUE(generate::journalWritten({"kor-bot.dat"}));  // the backup was whole when the launch stopped
    std::string box;
    pushStep([&] {
        for (int row = 10; row <= 14; ++row) box += rowText(row, 15, 65) + "\n";
    });
    pushKeyList({Enter});
    pushKeyList(LeaveWithoutSaving);
    {
        // The backup is 24 bytes long, so a limit of 8 makes writing it back fail. The inner block
        // lifts the limit as soon as the run is over.
        testing_support::FileSizeLimit limit(8);
        shell::runSetup(false);
    }
    EXPECT_NE(box.find("Error writing COMMIT.DAT"), std::string::npos) << box;
    EXPECT_EQ(platform::headless::pendingKeys(), 0u);
    EXPECT_TRUE(directory.exists("KOR-BOT.DAT"));
    EXPECT_TRUE(directory.exists("KOR-BOT.JNL"));
}

TEST_F(Startup, AFinishedLaunchEndsWithoutTheSaveQuestion) {
    menu::buildMenus(false);
    // Stands in for a real launch: an action that returns -1 ends the menu as a started game does.
    // Index 5 is the last item without developer mode, which a single Up reaches by wrapping round
    // from the first.
    menu::menuOf(menu::MenuId::Main).items[5].action = []() -> int16_t { return -1; };
    pushKeyList({Up, Enter});
    EXPECT_EQ(shell::runMainMenu(), -1);
    EXPECT_EQ(platform::headless::pendingKeys(), 0u);
}

TEST_F(Startup, WithoutAnExitPictureTheUsersScreenAndCursorComeBack) {
    platform::placeCursor(10, 7);
    const auto userScreen = platform::headless::screenBytes();
    pushKeyList(LeaveWithoutSaving);
    EXPECT_FALSE(shell::runSetup(false));
    EXPECT_EQ(platform::headless::screenBytes(), userScreen);
    EXPECT_EQ(platform::cursorColumn(), 10);
    EXPECT_EQ(platform::cursorRow(), 7);
    EXPECT_TRUE(platform::cursorVisible());
    EXPECT_EQ(platform::currentAttribute(), screen::AttrPlain);
}

TEST_F(Startup, TheExitPictureIsShownWholeOrWithBlanksPastAShortFile) {
    std::string picture;
    // Even bytes are characters and odd bytes their attributes, and both vary, so a shifted or
    // swapped byte shows up in the comparison.
    for (int i = 0; i < platform::ScreenBytes; ++i) picture += static_cast<char>(i % 2 == 0 ? 'A' + i % 26 : 0x1E + i % 7);
    // 4000 bytes fill the 80 x 25 screen; 101 ends in the middle of a cell.
    for (std::size_t size : {std::size_t{4000}, std::size_t{101}}) {
        SCOPED_TRACE(size);
        SetUp();
        directory.write("KOR-BOT.BIN", picture.substr(0, size));
        pushKeyList(LeaveWithoutSaving);
        EXPECT_TRUE(shell::runSetup(false));
        const auto shown = platform::headless::screenBytes();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // With 101 bytes, byte 100 is still a character from the file, byte 101 falls back to
            // AttrPlain and byte 102 to a blank.
            const uint8_t expected = i < size ? static_cast<uint8_t>(picture[i]) : (i % 2 == 0 ? ' ' : screen::AttrPlain);
            ASSERT_EQ(shown[i], expected) << "byte " << i;
        }
        EXPECT_EQ(platform::cursorColumn(), 5);
        EXPECT_EQ(platform::cursorRow(), 24);
    }
}

}  // namespace
