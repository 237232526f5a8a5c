// The pictures in docs/screens are what the program shows: each screen is driven to as a user
// would, read back from the terminal as cells in the console layout and drawn with the VGA font.
// KORBOT_RENEW_SCREENS=1 (make screenshots) writes the pictures anew instead of comparing.
#include "e2e/setup_session.h"
#include "picture.h"
#include "platform/terminal/cp437.h"
#include "png_file.h"
#include "psf_font.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace e2e {
namespace {

// The PC character a terminal cell shows; our CP437 table read backwards.
uint8_t pcCharacter(char32_t shown) {
    // Built once, on the first call. Counting down from 255 lets the lower code win if two codes
    // show the same character, since the later assignment replaces the earlier one. Code 0 is left
    // out and blank cells are handled below.
    static const std::map<char32_t, uint8_t> codes = [] {
        std::map<char32_t, uint8_t> all;
        for (int code = 255; code >= 1; --code) all[platform::cp437ToUnicode(static_cast<uint8_t>(code))] = static_cast<uint8_t>(code);
        return all;
    }();
    // A cell that holds no character reads as 0 and is drawn as a space.
    if (shown == 0) return ' ';
    auto found = codes.find(shown);
    // A character outside the table becomes '?', so it still takes up one cell and the cells after
    // it keep their places.
    return found == codes.end() ? '?' : found->second;
}

// The terminal's 80 x 25 cells as 4000 bytes: character and VGA attribute, row by row.
std::string screenCells(const TerminalSession& s) {
    std::string cells;
    for (int row = 0; row < screenshot::Rows; ++row) {
        for (int column = 0; column < screenshot::Columns; ++column) {
            // The character comes first, then its attribute, so cell (column, row) starts at byte
            // 2 * (row * 80 + column): column 1 of row 1 is at 162.
            cells += static_cast<char>(pcCharacter(s.character(column, row)));
            cells += static_cast<char>(s.vgaAttribute(column, row));
        }
    }
    return cells;
}

// The name is used twice: with .png added it is the picture's file name, and with '-' turned into
// '_' it is the test's name. It must therefore be unique in the table.
struct Screen {
    const char* name;
    // The game directory is passed along so that a screen can change files first, as "error-box"
    // does. An ASSERT inside leaves just this function, so the caller has to check for fatal
    // failures itself.
    std::function<void(TerminalSession&, GameDirectory&)> reach;  // from the main menu
};

// GoogleTest finds this by argument lookup and prints the name for a parameter instead of the raw
// bytes of the struct.
void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

// Expects the main menu with its first entry highlighted. It returns once the new menu's highlight
// is there, so the caller's next key cannot land on the old screen.
void openBotOptions(TerminalSession& s) {
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(waitForHighlight(s, 22, 12, "Choose difficulty")) << s.screenText();
}

// Goes on from the same starting point as openBotOptions. The End key jumps from the first level
// in row 10 to the last entry in row 14, and waiting for that highlight keeps Enter from choosing
// a level.
void openWhatAreYou(TerminalSession& s) {
    ASSERT_NO_FATAL_FAILURE(openBotOptions(s));
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(waitForHighlight(s, 27, 10, "Piece a cake")) << s.screenText();
    s.pressKey(VTERM_KEY_END);
    ASSERT_TRUE(waitForHighlight(s, 27, 14, "What are you...?")) << s.screenText();
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(waitForHighlight(s, 20, 10, "Reset values to difficulty level")) << s.screenText();
}

// Every entry starts from a fresh program at its main menu, which the test has already waited for,
// so "main-menu" has nothing to do. The last wait of each other entry names a text that belongs to
// the wanted screen.
const Screen Screens[] = {
    {"main-menu", [](TerminalSession&, GameDirectory&) {}},
    {"slider",
     [](TerminalSession& s, GameDirectory&) {
         ASSERT_NO_FATAL_FAILURE(openBotOptions(s));
         s.pressKey(VTERM_KEY_DOWN);
         ASSERT_TRUE(waitForHighlight(s, 22, 13, "Setup number of KOR-Bot's")) << s.screenText();
         s.pressKey(VTERM_KEY_ENTER);
         ASSERT_TRUE(s.waitForRowText(24, "Use the arrow keys, home and end to adjust the value")) << s.screenText();
     }},
    {"choice-list",
     [](TerminalSession& s, GameDirectory&) {
         ASSERT_NO_FATAL_FAILURE(openBotOptions(s));
         s.pressKey(VTERM_KEY_ENTER);
         ASSERT_TRUE(waitForHighlight(s, 27, 10, "Piece a cake")) << s.screenText();
     }},
    {"text-field",
     [](TerminalSession& s, GameDirectory&) {
         ASSERT_NO_FATAL_FAILURE(openNetworkGameMenu(s));
         pressDown(s, 2);
         ASSERT_TRUE(waitForHighlight(s, 20, 14, "Change Player Name")) << s.screenText();
         s.pressKey(VTERM_KEY_ENTER);
         ASSERT_TRUE(s.waitForRowText(10, "Enter Player Name")) << s.screenText();
         ASSERT_TRUE(s.waitForRowText(14, "Escape to Abort  Enter to End")) << s.screenText();
     }},
    {"weapon-priority",
     [](TerminalSession& s, GameDirectory&) {
         ASSERT_NO_FATAL_FAILURE(openWhatAreYou(s));
         // The highlight starts in row 10, so three presses lead to row 13.
         pressDown(s, 3);
         ASSERT_TRUE(waitForHighlight(s, 20, 13, "Setup Bot's Shoot Efficiency")) << s.screenText();
         s.pressKey(VTERM_KEY_ENTER);
         ASSERT_TRUE(s.waitForRowText(9, "Setup Bot's Shoot Efficiency")) << s.screenText();
         // The help text in row 24 tells that the highlight has arrived, before Enter opens the
         // rating itself.
         pressDown(s, 3);
         ASSERT_TRUE(s.waitForRowText(24, "Give each weapon a rating")) << s.screenText();
         s.pressKey(VTERM_KEY_ENTER);
         ASSERT_TRUE(s.waitForRowText(16, "Esc Exits ↑↓ Move  1-5 Set Priority")) << s.screenText();
     }},
    {"map-picker",
     [](TerminalSession& s, GameDirectory&) {
         pressDown(s, 2);
         ASSERT_TRUE(waitForHighlight(s, 24, 12, "Map Selection")) << s.screenText();
         s.pressKey(VTERM_KEY_ENTER);
         ASSERT_TRUE(waitForHighlight(s, 23, 12, "Select User-defined map")) << s.screenText();
         s.pressKey(VTERM_KEY_ENTER);
         ASSERT_TRUE(waitForHighlight(s, 26, 5, "ARENA.MAP")) << s.screenText();
     }},
    {"error-box",
     [](TerminalSession& s, GameDirectory& game) {
         // The program is already running at its main menu here, so the game is found missing at
         // launch and not at the start.
         std::filesystem::remove(game.path() / "DUKE3D.EXE");
         // Five presses down from the menu's first entry in row 10 reach row 15.
         pressDown(s, 5);
         ASSERT_TRUE(waitForHighlight(s, 24, 15, "Save & Launch KOR-BOT")) << s.screenText();
         s.pressKey(VTERM_KEY_ENTER);
         ASSERT_TRUE(s.waitForText("Program DUKE3D.EXE could not be found.")) << s.screenText();
     }},
    {"save-question",
     [](TerminalSession& s, GameDirectory&) {
         s.pressKey(VTERM_KEY_ESCAPE);
         ASSERT_TRUE(waitForHighlight(s, 39, 12, "Yes")) << s.screenText();
         ASSERT_TRUE(s.waitForRowText(24, "Save current setup and exit the kortune program")) << s.screenText();
     }},
};

class Gallery : public ::testing::TestWithParam<Screen> {};

TEST_P(Gallery, PictureIsWhatTheProgramShows) {
    // Loaded before the program starts, as renewing and comparing both draw with it.
    screenshot::Font font;
    std::string error;
    ASSERT_TRUE(screenshot::loadPsfFont(KORBOT_VGA_FONT, font, error)) << error;

    GameDirectory game;
    SessionOptions options;
    options.colorTerm = "truecolor";  // the VGA colours exactly
    auto session = game.start(options);
    TerminalSession& s = *session;
    ASSERT_TRUE(waitForMainMenu(s)) << s.screenText();
    ASSERT_NO_FATAL_FAILURE(GetParam().reach(s, game));

    const std::filesystem::path committed = std::filesystem::path(KORBOT_SCREENS_DIR) / (std::string(GetParam().name) + ".png");
    const char* renew = std::getenv("KORBOT_RENEW_SCREENS");
    // Just the exact value 1 renews; unset or anything else compares. The wait below has a
    // condition that never holds, so it runs for its full time, and the test then returns without
    // any comparison.
    if (renew != nullptr && std::string(renew) == "1") {
        // The screen has come whole once nothing more arrives for a while.
        s.waitUntil([] { return false; }, 500ms);
        std::filesystem::create_directories(committed.parent_path());
        ASSERT_TRUE(screenshot::writePng(committed, screenshot::drawScreen(screenCells(s), font), error)) << error;
        return;
    }
    // The committed picture is read before the wait, so a missing one fails at once with a hint on
    // how to make it.
    screenshot::Picture expected;
    ASSERT_TRUE(screenshot::readPng(committed, expected, error)) << error << " (make screenshots draws it)";
    screenshot::Picture shown;
    // Part of the screen may still be on its way when reach returns, so it is drawn again and
    // compared until it matches or the wait runs out. `shown` lives outside the lambda because the
    // last drawing is needed for the failure below.
    const bool same = s.waitUntil([&] {
        shown = screenshot::drawScreen(screenCells(s), font);
        return shown == expected;
    });
    if (!same) {
        // Same file name in another folder, so both pictures can be laid side by side and the
        // committed one stays as it is.
        const std::filesystem::path actual = std::filesystem::path(KORBOT_ACTUAL_SCREENS_DIR) / committed.filename();
        std::filesystem::create_directories(actual.parent_path());
        screenshot::writePng(actual, shown, error);
        ADD_FAILURE() << committed << " differs from the screen the program shows, drawn in " << actual
                      << "; make screenshots renews the pictures.\n"
                      << s.screenText();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, Gallery, ::testing::ValuesIn(Screens),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             std::string name = info.param.name;
                             // GoogleTest takes letters, digits and underscores in these names, so
                             // "main-menu" becomes "main_menu".
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return name;
                         });

}  // namespace
}  // namespace e2e
