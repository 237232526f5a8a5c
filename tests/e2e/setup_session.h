#pragma once

#include "e2e/terminal_session.h"
#include "support/scratch_directory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// korbot-setup as a user meets it: started from a demo game directory in a terminal.
namespace e2e {

class GameDirectory {
public:
    // The demo game in a fresh scratch folder, or in its sub-folder `folder` (a path that
    // holds what paths may hold).
    explicit GameDirectory(const std::string& folder = "");
    const std::filesystem::path& path() const { return path_; }
    std::string read(const std::string& name) const { return scratch_.read(inGame(name)); }
    void write(const std::string& name, const std::string& bytes) const { scratch_.write(inGame(name), bytes); }
    bool exists(const std::string& name) const { return scratch_.exists(inGame(name)); }
    // The names in the directory, sorted, for failure messages and leftovers.
    std::vector<std::string> names() const;
    std::string listing() const;
    // DOS names: the program may create or find a file under any letter case.
    bool existsAnyCase(const std::string& name) const;

    std::unique_ptr<TerminalSession> start(SessionOptions options = {},
                                           const std::vector<std::string>& arguments = {}) const;

private:
    std::string inGame(const std::string& name) const { return folder_.empty() ? name : folder_ + "/" + name; }

    testing_support::ScratchDirectory scratch_;
    std::string folder_;
    std::filesystem::path path_;
};

// Waits until the title screen and the main menu with its first item highlighted are shown
// whole, down to the help line.
bool waitForMainMenu(TerminalSession& session);

void pressDown(TerminalSession& session, int times);

// True when the `label` starting at (column, row) shows highlighted, blue on white.
bool highlighted(const TerminalSession& session, int column, int row, const std::string& label);
bool waitForHighlight(TerminalSession& session, int column, int row, const std::string& label);

// From the main menu's item `from`: the modem joke, on until now, turned off.
void turnModemJokeOff(TerminalSession& session, int from = 0);
// From the main menu's item `from`: the modem joke off (it would take seconds), then the
// highlight on "Save & Launch KOR-BOT".
void turnJokeOffAndGoToLaunch(TerminalSession& session, int from = 0);
// From the main menu's highlight on "Game type": the game type shown at `row` of the list
// (11 "Local Game" to 14 "Network Game"), picked.
void chooseGameType(TerminalSession& session, int row, const std::string& label);
// In "Setup Modem Game", on its first item: the connection type at `index` of the list
// (0 "Dialing Mode", 1 "Answering Mode", 2 "Already Connected"); the highlight then stays on
// "Connection Type".
void chooseConnectionType(TerminalSession& session, int index);
// From the main menu's first item, through "Setup Modem Game": the connection type (0 dialing,
// 1 answering) and the phone number; back on the main menu, on "Game type".
void setUpModemGame(TerminalSession& session, int connectType, const std::string& phoneNumber);
// From the main menu's first item: a network game chosen, its menu open on its first item.
void openNetworkGameMenu(TerminalSession& session);
// From the main menu's first item: a network game, then the highlight on "Save & Launch KOR-BOT".
void chooseNetworkGameAndGoToLaunch(TerminalSession& session);

// After a game: the user's own screen and terminal modes are back.
void expectTerminalRestored(const TerminalSession& session);
// After a game: nothing prepared for it is left in the game directory.
void expectGeneratedFilesGone(const GameDirectory& game);

std::string repeated(const std::string& text, int times);

// Settings value `index` of a KOR-BOT.SET image, a signed 16-bit little-endian number.
int16_t settingsValue(const std::string& file, int index);
// The zero-terminated text of the field at `offset`, at most `length` bytes.
std::string settingsText(const std::string& file, int offset, int length);

// The main menu's place on an 80 x 25 screen: its items start at this row, in this column.
inline constexpr int MainMenuItemColumn = 24;
inline constexpr int MainMenuFirstItemRow = 10;
// The help line of the main menu's first item.
inline constexpr const char* MainMenuFirstHelp = "Setup Difficulty and other options for the KOR-BOT";

}  // namespace e2e
