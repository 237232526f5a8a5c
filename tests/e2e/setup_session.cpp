/*
 * Creates a demo game folder, starts the setup program there in a TerminalSession and steers its
 * menus with key presses. The helpers send keys and then wait for the highlight or row text that
 * shows the program has followed, because the screen arrives in pieces. Those that use ASSERT
 * return void, so their callers wrap them in ASSERT_NO_FATAL_FAILURE to stop at the same point.
 * Each relies on the menu position the previous step left behind. The last two functions decode
 * fields from the bytes of a saved settings file.
 */
#include "e2e/setup_session.h"

#include "demo_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace e2e {

// path_ is built from scratch_, so scratch_ must be declared before it in the class.
GameDirectory::GameDirectory(const std::string& folder)
    : folder_(folder), path_(folder.empty() ? scratch_.path() : scratch_.path() / folder) {
    demo::DemoTools tools{KORBOT_GRPUNPAK_PROGRAM, KORBOT_MAPBOTS_PROGRAM,
                          std::filesystem::path(KORBOT_FIXTURES_DIR) / "KOR-BOT.CTP"};
    std::string error;
    // Creates one level only: a folder name with a missing parent directory throws.
    if (!folder.empty()) std::filesystem::create_directory(path_);
    if (!demo::createDemoGame(path_, tools, error)) throw std::runtime_error(error);
}

// Directory iteration has no fixed order; sorting makes the result the same from run to run.
std::vector<std::string> GameDirectory::names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(path())) found.push_back(entry.path().filename());
    std::sort(found.begin(), found.end());
    return found;
}

std::string GameDirectory::listing() const {
    std::string text;
    for (const std::string& name : names()) text += name + " ";
    return text;
}

bool GameDirectory::existsAnyCase(const std::string& name) const {
    auto upper = [](std::string text) {
        // toupper is undefined for negative values, so the character goes through unsigned char
        // first.
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    };
    for (const std::string& present : names()) {
        if (upper(present) == upper(name)) return true;
    }
    return false;
}

// Zero or negative times give an empty string.
std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

std::unique_ptr<TerminalSession> GameDirectory::start(SessionOptions options,
                                                      const std::vector<std::string>& arguments) const {
    std::vector<std::string> command{KORBOT_SETUP_PROGRAM};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return std::make_unique<TerminalSession>(path(), command, std::move(options));
}

// Sends the keys without waiting for the screen, so callers check the highlight afterwards. A
// negative count sends nothing.
void pressDown(TerminalSession& session, int times) {
    for (int i = 0; i < times; ++i) session.pressKey(VTERM_KEY_DOWN);
}

// The label's length in bytes serves as its width in cells, so labels have to be ASCII. Text that
// is there without the highlight's colours on every cell does not count.
bool highlighted(const TerminalSession& session, int column, int row, const std::string& label) {
    if (session.rowText(row, column, static_cast<int>(label.size())) != label) return false;
    for (int x = column; x < column + static_cast<int>(label.size()); ++x) {
        if (session.vgaAttribute(x, row) != 0xF1) return false;
    }
    return true;
}

bool waitForHighlight(TerminalSession& session, int column, int row, const std::string& label) {
    return session.waitUntil([&] { return highlighted(session, column, row, label); });
}

bool waitForMainMenu(TerminalSession& session) {
    // The screen goes out row by row and a read may stop anywhere in it: the help line on the
    // last row is what comes last.
    return session.waitForRowText(0, "Duke 3D 1.4/1.5 KOR-BOT Setup Version 3.0") &&
           session.waitForRowText(6, "Main Menu") &&
           waitForHighlight(session, MainMenuItemColumn, MainMenuFirstItemRow, "Bot Options") &&
           session.waitForRowText(24, MainMenuFirstHelp);
}

// `from` is the main menu item now highlighted, counted from 0: the joke is item 4, so 0 presses
// Down four times and 3 presses it once.
void turnModemJokeOff(TerminalSession& s, int from) {
    pressDown(s, 4 - from);
    ASSERT_TRUE(waitForHighlight(s, 28, 14, "Enable modem joke")) << s.screenText();
    // Enter flips the box, so it must be on beforehand or this would turn the joke on.
    ASSERT_EQ(s.rowText(14, 24, 3), "[X]");
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitUntil([&] { return s.rowText(14, 24, 3) == "[ ]"; })) << s.screenText();
}

void turnJokeOffAndGoToLaunch(TerminalSession& s, int from) {
    ASSERT_NO_FATAL_FAILURE(turnModemJokeOff(s, from));
    s.pressKey(VTERM_KEY_DOWN);
    ASSERT_TRUE(waitForHighlight(s, 24, 15, "Save & Launch KOR-BOT")) << s.screenText();
}

// `row` is the entry's screen row, and the list starts at row 11: row 12 means one Down after
// Home.
void chooseGameType(TerminalSession& s, int row, const std::string& label) {
    ASSERT_TRUE(waitForHighlight(s, 24, 13, "Game type")) << s.screenText();
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForText("Network Game")) << s.screenText();
    // Home makes the count of Down presses independent of the entry the list opens on.
    s.pressKey(VTERM_KEY_HOME);
    pressDown(s, row - 11);
    ASSERT_TRUE(waitForHighlight(s, 27, row, label)) << s.screenText();
    s.pressKey(VTERM_KEY_ENTER);
}

// Starts with the highlight on the menu's first item. `index` must be 0 to 2, since it also picks
// the expected text from `shown`.
void chooseConnectionType(TerminalSession& s, int index) {
    ASSERT_TRUE(waitForHighlight(s, 20, 12, "Setup COM Port")) << s.screenText();
    pressDown(s, 2);
    ASSERT_TRUE(waitForHighlight(s, 20, 14, "Connection Type")) << s.screenText();
    s.pressKey(VTERM_KEY_ENTER);
    // This is the list's last entry, so the entries above it should be drawn by the time it shows.
    ASSERT_TRUE(s.waitForText("Already Connected")) << s.screenText();
    s.pressKey(VTERM_KEY_HOME);
    pressDown(s, index);
    s.pressKey(VTERM_KEY_ENTER);
    const char* shown[] = {"Dialing Mode", "Answering Mode", "Already Connected"};
    ASSERT_TRUE(s.waitForRowText(8, std::string("Connection Type ( ") + shown[index] + " )")) << s.screenText();
}

// Starts on the main menu's first item, three above "Game type", and ends back in the main menu.
void setUpModemGame(TerminalSession& s, int connectType, const std::string& phoneNumber) {
    pressDown(s, 3);
    ASSERT_NO_FATAL_FAILURE(chooseGameType(s, 12, "Modem Game"));
    ASSERT_NO_FATAL_FAILURE(chooseConnectionType(s, connectType));
    s.pressKey(VTERM_KEY_DOWN);
    ASSERT_TRUE(waitForHighlight(s, 20, 15, "Change Phone Number")) << s.screenText();
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForText("Enter Phone Number")) << s.screenText();
    // Clears an old number of up to twenty characters; anything left of it would make the check on
    // row 9 fail.
    for (int i = 0; i < 20; ++i) s.pressKey(VTERM_KEY_BACKSPACE);
    s.typeText(phoneNumber);
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForRowText(9, "Phone Number ( " + phoneNumber + " )")) << s.screenText();
    s.pressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(s.waitForRowText(8, "Game Type ( Modem )")) << s.screenText();
}

// Starts on the main menu's first item and leaves the network menu open on its first entry, from
// which callers count their Down presses.
void openNetworkGameMenu(TerminalSession& s) {
    pressDown(s, 3);
    ASSERT_TRUE(waitForHighlight(s, 24, 13, "Game type")) << s.screenText();
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(waitForHighlight(s, 27, 11, "Local Game")) << s.screenText();
    s.pressKey(VTERM_KEY_END);
    ASSERT_TRUE(waitForHighlight(s, 27, 14, "Network Game")) << s.screenText();
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(waitForHighlight(s, 20, 12, "Change Number Of Players")) << s.screenText();
}

void chooseNetworkGameAndGoToLaunch(TerminalSession& s) {
    ASSERT_NO_FATAL_FAILURE(openNetworkGameMenu(s));
    s.pressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(s.waitForRowText(8, "Game Type ( Network )")) << s.screenText();
    // Escape returns to "Game type" on row 13, two items above the launch entry.
    pressDown(s, 2);
    ASSERT_TRUE(waitForHighlight(s, 24, 15, "Save & Launch KOR-BOT")) << s.screenText();
}

void expectTerminalRestored(const TerminalSession& s) {
    EXPECT_FALSE(s.altScreen());
    EXPECT_TRUE(s.cursorVisible());
    // Compares the terminal's modes with those recorded at the start, so a program that leaves raw
    // mode on is noticed.
    EXPECT_TRUE(sameTerminalModes(s.initialModes(), s.terminalModes()));
}

void expectGeneratedFilesGone(const GameDirectory& game) {
    // EXPECT lets the loop go on, so one run reports every file left behind.
    for (const char* name : {"KOR-BOT.MAP", "KOR-BOT.CON", "KOR-BOT.INI", "kor-bot.dat", "@~a1532d.tmp"}) {
        EXPECT_FALSE(game.existsAnyCase(name)) << name << " in " << game.listing();
    }
}

int16_t settingsValue(const std::string& file, int index) {
    size_t offset = 6 + 2 * static_cast<size_t>(index);
    // A file too short for the value gives INT16_MIN, so a comparison with an ordinary value fails
    // without reading past the end.
    if (file.size() < offset + 2) return INT16_MIN;
    auto low = static_cast<uint8_t>(file[offset]);
    auto high = static_cast<uint8_t>(file[offset + 1]);
    // Low byte first: index 1 is at offset 8, where 0x82 0x00 gives 130. Without the unsigned
    // casts 0x82 could turn negative and spoil the high byte.
    return static_cast<int16_t>(low | high << 8);
}

std::string settingsText(const std::string& file, int offset, int length) {
    if (file.size() < static_cast<size_t>(offset + length)) return "(file too short)";
    std::string field = file.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
    // The text ends at the first zero byte. If the field has none, find returns npos and the whole
    // field is the text.
    return field.substr(0, field.find('\0'));
}

}  // namespace e2e
