// Starting the program: the banner, the title screen and the main menu in the VGA colours, in
// every colour depth and terminal size, with NO_COLOR, in a game directory given as an argument,
// and what happens without a terminal.
#include "e2e/setup_session.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace e2e {
namespace {

constexpr const char* TitleLine = "    Duke 3D 1.4/1.5 KOR-BOT Setup Version 3.0";
constexpr const char* BannerLine = "KOR-BOT Professional Violent Mode Run-Time  Version 3.0";

TEST(StartUp, BannerComesFirstThenTheTitleLineOnTheTopRow) {
    GameDirectory game;
    auto session = game.start();
    ASSERT_TRUE(session->waitForRowText(0, BannerLine)) << session->screenText();
    EXPECT_TRUE(session->altScreen());
    EXPECT_FALSE(session->screenContains("Main Menu"));
    // The boxed banner and the start-up lines scroll in below it.
    ASSERT_TRUE(session->waitForText("Duke Nukem 3D - KOR-BOT Version 3.0")) << session->screenText();
    EXPECT_TRUE(session->waitForText("Using Setup file: KOR-BOT.SET")) << session->screenText();
    ASSERT_TRUE(waitForMainMenu(*session)) << session->screenText();
    EXPECT_EQ(session->rowText(0), std::string(TitleLine) + std::string(80 - 45, ' '));
    EXPECT_FALSE(session->cursorVisible());
}

struct ColourDepth {
    const char* term;
    const char* colorTerm;
};

void PrintTo(const ColourDepth& depth, std::ostream* out) { *out << "TERM=" << depth.term << " COLORTERM=" << depth.colorTerm; }

class MainMenuColours : public ::testing::TestWithParam<ColourDepth> {};

TEST_P(MainMenuColours, FrameItemsHelpLineAndBackdropInVgaColours) {
    GameDirectory game;
    SessionOptions options;
    options.term = GetParam().term;
    options.colorTerm = GetParam().colorTerm;
    auto session = game.start(options);
    ASSERT_TRUE(waitForMainMenu(*session)) << session->screenText();
    const TerminalSession& s = *session;

    // The frame from (22, 5) to (58, 18), light cyan on blue.
    EXPECT_EQ(s.rowText(5, 22, 37), "┌" + repeated("─", 35) + "┐");
    EXPECT_EQ(s.rowText(18, 22, 1), "└");
    EXPECT_EQ(s.rowText(18, 58, 1), "┘");
    EXPECT_EQ(s.rowText(11, 22, 1), "│");
    EXPECT_EQ(s.vgaAttribute(22, 5), 0x1B);
    EXPECT_EQ(s.vgaAttribute(58, 12), 0x1B);
    EXPECT_EQ(s.rowText(6, 36, 9), "Main Menu");
    EXPECT_EQ(s.vgaAttribute(36, 6), 0x1B);
    EXPECT_EQ(s.rowText(7, 22, 1), "├");

    // The value row in light green, the items white on blue, the first one highlighted.
    EXPECT_EQ(s.rowText(8, 24, 19), "Game Type ( Local )");
    EXPECT_EQ(s.vgaAttribute(24, 8), 0x1A);
    const char* items[] = {"Bot Options", "Player Options", "Map Selection", "Game type", "[X] Enable modem joke",
                           "Save & Launch KOR-BOT"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(s.rowText(10 + i, 24, static_cast<int>(std::string(items[i]).size())), items[i]) << i;
    }
    EXPECT_TRUE(highlighted(s, 24, 10, "Bot Options"));
    EXPECT_EQ(s.vgaAttribute(24, 11), 0x1F);
    EXPECT_EQ(s.rowText(17, 25, 30), "Esc Exits ↑↓ Move  ◄─┘ Selects");

    // The help line: black on light grey, the text centred on row 24.
    EXPECT_EQ(s.rowText(24, 15, 50), "Setup Difficulty and other options for the KOR-BOT");
    EXPECT_EQ(s.vgaAttribute(15, 24), 0x70);
    EXPECT_EQ(s.vgaAttribute(0, 24), 0x70);
    EXPECT_EQ(s.vgaAttribute(0, 0), 0x70);

    // The backdrop: character 176 black on dark grey; the shadow darkens it to dark grey on black.
    for (auto [x, y] : {std::pair{0, 1}, {79, 23}, {10, 12}, {70, 3}}) {
        EXPECT_EQ(s.character(x, y), U'░') << x << "," << y;
        EXPECT_EQ(s.vgaAttribute(x, y), 0x80) << x << "," << y;
    }
    EXPECT_EQ(s.character(59, 12), U'░');
    EXPECT_EQ(s.vgaAttribute(59, 12), 0x08);
    EXPECT_EQ(s.vgaAttribute(30, 19), 0x08);

    if (std::string(GetParam().colorTerm) == "truecolor") {
        TerminalColour frame = s.foreground(22, 5);
        ASSERT_EQ(frame.kind, TerminalColour::Kind::Rgb);
        EXPECT_EQ((Rgb{frame.red, frame.green, frame.blue}), vgaRgb(11));
        TerminalColour backdrop = s.background(0, 1);
        ASSERT_EQ(backdrop.kind, TerminalColour::Kind::Rgb);
        EXPECT_EQ((Rgb{backdrop.red, backdrop.green, backdrop.blue}), vgaRgb(8));
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, MainMenuColours,
                         ::testing::Values(ColourDepth{"xterm-256color", ""}, ColourDepth{"xterm-256color", "truecolor"},
                                           ColourDepth{"xterm-16color", ""}),
                         [](const auto& info) {
                             std::string name = std::string(info.param.term) + info.param.colorTerm;
                             for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// korbot-setup [-d] [DIR], started elsewhere: the settings are saved in DIR, and a directory
// named like the developer switch is reached through ./ in front of it.
TEST(GameDirectoryArgument, TheProgramWorksInTheDirectoryGivenWithOrWithoutDeveloperMode) {
    GameDirectory game;
    const std::string gamePath = game.path();
    struct Case {
        std::vector<std::string> arguments;
        bool developerMode;
        bool savedInGame;  // else in the directory the program was started in
    };
    const Case cases[] = {
        {{gamePath}, false, true},
        {{"-d", gamePath}, true, true},
        {{"./-dgame"}, false, true},
        {{"-d", "./-dgame"}, true, true},
        {{"-dgame"}, true, false},  // the switch, not the directory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        std::filesystem::remove(game.path() / "KOR-BOT.SET");
        testing_support::ScratchDirectory here;
        std::filesystem::create_directory_symlink(game.path(), here.path() / "-dgame");
        std::vector<std::string> command{KORBOT_SETUP_PROGRAM};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        TerminalSession s(here.path(), command);
        ASSERT_TRUE(waitForMainMenu(s)) << s.screenText();
        EXPECT_EQ(s.screenContains("Generate Map & Con files"), c.developerMode);
        // Out through the save question, answered Yes.
        s.pressKey(VTERM_KEY_ESCAPE);
        ASSERT_TRUE(s.waitForText("Save Settings")) << s.screenText();
        s.pressKey(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.waitForExit()) << s.screenText();
        EXPECT_EQ(s.exitCode(), 0);
        EXPECT_EQ(game.exists("KOR-BOT.SET"), c.savedInGame);
        EXPECT_EQ(here.exists("KOR-BOT.SET"), !c.savedInGame);
    }
}

std::string withoutTrailingBlanks(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// The README shows the main menu as a text capture between two marker lines; it must be what a
// user sees.
TEST(StartUp, ReadmePictureIsWhatTheMainMenuShows) {
    std::ifstream readme(KORBOT_README);
    ASSERT_TRUE(readme.is_open());
    std::vector<std::string> picture;
    bool inside = false;
    for (std::string line; std::getline(readme, line);) {
        if (line == "<!-- main menu capture -->") {
            inside = true;
        } else if (line == "<!-- end of capture -->") {
            inside = false;
        } else if (inside && line.rfind("```", 0) != 0) {
            picture.push_back(withoutTrailingBlanks(line));
        }
    }
    ASSERT_EQ(picture.size(), 25u);

    GameDirectory game;
    auto session = game.start();
    ASSERT_TRUE(waitForMainMenu(*session)) << session->screenText();
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(picture[static_cast<size_t>(row)], withoutTrailingBlanks(session->rowText(row))) << "row " << row;
    }
}

TEST(StartUp, DownArrivesInEveryFormATerminalSends) {
    GameDirectory game;
    auto session = game.start();
    ASSERT_TRUE(waitForMainMenu(*session)) << session->screenText();
    session->pressKey(VTERM_KEY_DOWN);
    EXPECT_TRUE(waitForHighlight(*session, 24, 11, "Player Options")) << session->screenText();
    session->sendBytes("\x1b[B");
    EXPECT_TRUE(waitForHighlight(*session, 24, 12, "Map Selection")) << session->screenText();
    session->sendBytes("\x1bOB");
    EXPECT_TRUE(waitForHighlight(*session, 24, 13, "Game type")) << session->screenText();
    session->pressKey(VTERM_KEY_UP);
    // Row 13 goes out after row 12: the old highlight must go too.
    EXPECT_TRUE(session->waitUntil([&] {
        return highlighted(*session, 24, 12, "Map Selection") && !highlighted(*session, 24, 13, "Game type");
    })) << session->screenText();
}

TEST(TerminalSize, LargerTerminalShowsTheScreenCentred) {
    GameDirectory game;
    SessionOptions options;
    options.columns = 100;
    options.rows = 40;
    auto session = game.start(options);
    // 10 columns and 7 rows of margin on either side.
    ASSERT_TRUE(session->waitForRowText(7, "Duke 3D 1.4/1.5 KOR-BOT Setup Version 3.0")) << session->screenText();
    ASSERT_TRUE(waitForHighlight(*session, 34, 17, "Bot Options")) << session->screenText();
    ASSERT_TRUE(session->waitForRowText(31, MainMenuFirstHelp)) << session->screenText();
    EXPECT_EQ(session->rowText(7, 10, 45), TitleLine);
    EXPECT_EQ(session->vgaAttribute(10, 7), 0x70);
    EXPECT_EQ(session->rowText(12, 32, 1), "┌");
    EXPECT_EQ(session->vgaAttribute(32, 12), 0x1B);
    EXPECT_EQ(session->character(10, 8), U'░');
    EXPECT_EQ(session->character(89, 30), U'░');
    // The margin stays empty.
    for (auto [x, y] : {std::pair{9, 7}, {90, 7}, {50, 6}, {50, 32}, {0, 0}, {99, 39}}) {
        EXPECT_EQ(session->character(x, y), U' ') << x << "," << y;
        EXPECT_NE(session->vgaAttribute(x, y) & 0xF0, 0x80) << x << "," << y;
    }
    session->pressKey(VTERM_KEY_DOWN);
    EXPECT_TRUE(waitForHighlight(*session, 34, 18, "Player Options")) << session->screenText();
}

TEST(TerminalSize, SmallTerminalAsksToGrowAndTheMenuWorksOnceItHas) {
    GameDirectory game;
    SessionOptions options;
    options.columns = 60;
    options.rows = 20;
    auto session = game.start(options);
    ASSERT_TRUE(session->waitForRowText(0, "Please enlarge the terminal to 80 x 25 (now 60 x 20)"))
        << session->screenText();
    EXPECT_FALSE(session->screenContains("Main Menu"));
    session->resize(80, 25);
    ASSERT_TRUE(waitForMainMenu(*session)) << session->screenText();
    EXPECT_FALSE(session->screenContains("enlarge"));
    session->pressKey(VTERM_KEY_DOWN);
    EXPECT_TRUE(waitForHighlight(*session, 24, 11, "Player Options")) << session->screenText();
}

// NO_COLOR set and not empty: the looks of a terminal without colours, in a terminal that has
// them. Set but empty, it changes nothing.
TEST(NoColor, SetAndNotEmptyShowsReverseVideoInPlaceOfColours) {
    for (bool colours : {false, true}) {
        SCOPED_TRACE(colours ? "NO_COLOR=" : "NO_COLOR=1");
        GameDirectory game;
        for (const char* map : {"ARENA.MAP", "TWINS.MAP"}) std::filesystem::remove(game.path() / map);
        SessionOptions options;
        options.environment = {colours ? "NO_COLOR=" : "NO_COLOR=1"};
        auto session = game.start(options);
        TerminalSession& s = *session;
        auto colourless = [&](int x, int y) {
            return s.foreground(x, y).kind == TerminalColour::Kind::Default &&
                   s.background(x, y).kind == TerminalColour::Kind::Default;
        };
        auto highlight = [&](int x, int y) {
            return colours ? s.vgaAttribute(x, y) == 0xF1 : colourless(x, y) && s.reversed(x, y) && !s.bold(x, y);
        };
        auto errorBox = [&](int x, int y) {
            return colours ? s.vgaAttribute(x, y) >> 4 == 4 : colourless(x, y) && s.reversed(x, y) && s.bold(x, y);
        };

        ASSERT_TRUE(s.waitUntil([&] {
            return s.rowText(MainMenuFirstItemRow, MainMenuItemColumn, 11) == "Bot Options" &&
                   highlight(MainMenuItemColumn, MainMenuFirstItemRow) && s.rowText(24).find(MainMenuFirstHelp) != std::string::npos;
        })) << s.screenText();
        EXPECT_FALSE(highlight(MainMenuItemColumn, MainMenuFirstItemRow + 1));
        EXPECT_EQ(colourless(MainMenuItemColumn, MainMenuFirstItemRow + 1), !colours);
        EXPECT_EQ(colourless(0, 1), !colours);  // the backdrop

        // The map picker finds no map and says so in the error box.
        pressDown(s, 2);
        s.pressKey(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.waitUntil([&] { return s.rowText(12, 23, 23) == "Select User-defined map" && highlight(23, 12); }))
            << s.screenText();
        s.pressKey(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.waitUntil([&] {
            return s.rowText(11).find("No files matching *.MAP found.") != std::string::npos && errorBox(23, 10) &&
                   errorBox(40, 11) && errorBox(57, 14);
        })) << s.screenText();
        EXPECT_FALSE(errorBox(5, 0));  // the title line stays as it was
    }
}

TEST(NoTerminal, ExplainsOnStandardErrorAndEndsWithStatusOne) {
    GameDirectory game;
    PlainRun run = runWithoutTerminal(game.path(), {KORBOT_SETUP_PROGRAM});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.standardError.find("terminal"), std::string::npos) << run.standardError;
    // Nothing meant for a screen goes to a pipe.
    EXPECT_EQ(run.standardOutput.find('\x1b'), std::string::npos);
    EXPECT_FALSE(game.exists("KOR-BOT.SET"));
}

}  // namespace
}  // namespace e2e
