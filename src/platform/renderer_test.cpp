/*
 * Pins down the exact bytes the renderer sends, then checks them by playing them back. Most tests
 * draw a first frame, change a few cells or the cursor, and compare the next output with the
 * shortest sequence expected. The same picture object is passed to each render of a test, so every
 * expectation depends on the renders before it. The last test feeds random frames to a small
 * terminal model and compares its cells with the screen, which catches wrong moves or colours
 * whatever bytes were chosen.
 */
#include "platform/renderer.h"

#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace platform {
namespace {

// Filled with spaces, so counting spaces in the output counts painted blank cells.
ScreenState blankScreen(uint8_t attribute = 0x07) {
    ScreenState screen;
    for (auto& row : screen.cells) {
        for (auto& cell : row) {
            cell[0] = ' ';
            cell[1] = attribute;
        }
    }
    screen.cursorVisible = false;
    return screen;
}

// Does not clip: the caller keeps the text within the row.
void put(ScreenState& screen, int x, int y, const char* text, uint8_t attribute) {
    for (; *text != '\0'; ++text, ++x) {
        screen.cells[y][x][0] = static_cast<uint8_t>(*text);
        screen.cells[y][x][1] = attribute;
    }
}

// Returns the bytes of this render alone; what the terminal shows carries over in `shown`.
std::string render(const ScreenState& screen, TerminalPicture& shown, int columns = 80, int rows = 25,
                   ColourMode mode = ColourMode::Sixteen) {
    std::string out;
    renderScreen(screen, columns, rows, mode, shown, out);
    return out;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
    return found;
}

TEST(Renderer, FirstFrameRepaintsEverythingAndAnUnchangedScreenSendsNothing) {
    ScreenState screen = blankScreen();
    screen.cells[0][0][0] = 201;
    screen.cells[24][79][0] = 219;
    TerminalPicture shown;
    std::string first = render(screen, shown);
    EXPECT_EQ(first.rfind("\x1b[0m\x1b[2J", 0), 0u);
    EXPECT_NE(first.find("\x1b[37;40m\xE2\x95\x94 "), std::string::npos);
    // Each cell is written once, and two of the 2000 are not blank. The escape sequences hold no
    // spaces.
    EXPECT_EQ(count(first, " "), 80u * 25 - 2);
    EXPECT_NE(first.find("\xE2\x96\x88"), std::string::npos);
    EXPECT_EQ(render(screen, shown), "");
}

TEST(Renderer, TwoShortChangedLinesSendOnlyTheirCells) {
    ScreenState screen = blankScreen();
    TerminalPicture shown;
    render(screen, shown);
    put(screen, 10, 3, "abc", 0x1F);
    put(screen, 40, 7, "xy", 0x1F);
    // The first move is absolute because the last frame ended in the last column, where the
    // position becomes unknown. To reach the second text, "\x1b[8;41H" takes 7 bytes, against 9
    // for four rows down and 27 columns right. The colours are still in force, so they are not
    // sent again.
    EXPECT_EQ(render(screen, shown), "\x1b[4;11H\x1b[97;44mabc\x1b[8;41Hxy");
    EXPECT_EQ(render(screen, shown), "");
}

TEST(Renderer, ShortMovesAndOnlyTheChangedColour) {
    ScreenState screen = blankScreen();
    TerminalPicture shown;
    render(screen, shown);
    put(screen, 10, 0, "a", 0x0F);
    put(screen, 12, 0, "b", 0x0F);  // the blank between is in other colours: moved over
    put(screen, 20, 0, "cde", 0x07);
    put(screen, 20, 1, "f", 0x07);  // down a line and back
    put(screen, 30, 1, "g", 0x07);
    put(screen, 32, 1, "h", 0x07);  // the blank between is in the colours in force: written again
    // Only the foreground goes from 7 to 15, hence the lone 97. After "cde" the cursor is at
    // column 23, so a line feed and three steps back reach column 20. Nine blanks would cost 9
    // bytes to rewrite, so "\x1b[9C" is sent; the single blank before "h" costs just one.
    EXPECT_EQ(render(screen, shown), "\x1b[;11H\x1b[97ma\x1b[Cb\x1b[7C\x1b[37mcde\n\x1b[3Df\x1b[9Cg h");
}

TEST(Renderer, ColoursInEachMode) {
    struct Case {
        uint8_t attribute;
        ColourMode mode;
        const char* colours;
    };
    // The 256-colour indexes are the nearest cube or grey entries: 227 is 255, 255, 95 for bright
    // yellow, and 240 is grey 88 for 85.
    const Case cases[] = {
        {0x4E, ColourMode::Sixteen, "\x1b[93;41m"},
        {0x4E, ColourMode::Palette256, "\x1b[38;5;227;48;5;124m"},
        {0x4E, ColourMode::TrueColour, "\x1b[38;2;255;255;85;48;2;170;0;0m"},
        {0x16, ColourMode::Sixteen, "\x1b[33;44m"},  // brown, blue
        {0x16, ColourMode::Palette256, "\x1b[38;5;130;48;5;19m"},
        {0x16, ColourMode::TrueColour, "\x1b[38;2;170;85;0;48;2;0;0;170m"},
        // bit 7 is a bright background, never blinking
        {0x80, ColourMode::Sixteen, "\x1b[30;100m"},
        {0x80, ColourMode::Palette256, "\x1b[38;5;16;48;5;240m"},
        {0x80, ColourMode::TrueColour, "\x1b[38;5;16;48;2;85;85;85m"},  // exact black is shorter as 16
        {0xF7, ColourMode::TrueColour, "\x1b[38;2;170;170;170;48;5;231m"},
        {0xF7, ColourMode::Sixteen, "\x1b[37;107m"},
        {0xF7, ColourMode::Palette256, "\x1b[38;5;248;48;5;231m"},
        {0xB3, ColourMode::Sixteen, "\x1b[36;106m"},
    };
    for (const Case& c : cases) {
        std::string alone;
        appendColours(c.attribute, c.mode, alone);
        EXPECT_EQ(alone, c.colours) << int(c.attribute);

        // Neither 9 nor 2 occurs in any case, so both colours must be sent and reverse video saves
        // nothing. The renderer's bytes then equal those of appendColours.
        ScreenState screen = blankScreen(0x29);  // other colours than every case
        TerminalPicture shown;
        render(screen, shown, 80, 25, c.mode);
        put(screen, 0, 5, "x", c.attribute);
        EXPECT_EQ(render(screen, shown, 80, 25, c.mode), std::string("\x1b[6H") + c.colours + "x") << int(c.attribute);
    }
}

TEST(Renderer, ColourModeFromTheEnvironment) {
    EXPECT_EQ(colourModeFor("xterm-256color", "truecolor"), ColourMode::TrueColour);
    EXPECT_EQ(colourModeFor("xterm", "24bit"), ColourMode::TrueColour);
    EXPECT_EQ(colourModeFor("tmux-256color", nullptr), ColourMode::Palette256);
    // An unknown COLORTERM value falls back to TERM.
    EXPECT_EQ(colourModeFor("screen-256color", "yes"), ColourMode::Palette256);
    EXPECT_EQ(colourModeFor("linux", nullptr), ColourMode::Sixteen);
    EXPECT_EQ(colourModeFor(nullptr, nullptr), ColourMode::Sixteen);
}

TEST(Renderer, ResizeRepaintsCentredAndSmallTerminalAsksToBeEnlarged) {
    ScreenState screen = blankScreen();
    put(screen, 0, 0, "T", 0x70);
    TerminalPicture shown;
    render(screen, shown);

    std::string larger = render(screen, shown, 100, 30);
    // The margins are 10 columns and 2 rows, so the first cell lands on row 3, column 11. The
    // blank after it has 0x07, the swap of 0x70, and takes just the reverse switch.
    EXPECT_EQ(larger.rfind("\x1b[0m\x1b[2J\x1b[3;11H\x1b[30;47mT\x1b[7m ", 0), 0u);
    EXPECT_EQ(count(larger, " "), 80u * 25 - 1);
    // With a right margin the position after column 80 stays known, so a line feed and 80 steps
    // back, 6 bytes, beat the absolute move of 7 or more.
    EXPECT_EQ(count(larger, "\n\x1b[80D"), 24u);  // each next row starts at the same column
    EXPECT_EQ(render(screen, shown, 100, 30), "");

    std::string small = render(screen, shown, 60, 20);
    // The whole request is 52 characters and fits in 60 columns; at 30 it is cut after "to".
    EXPECT_EQ(small, "\x1b[0m\x1b[2J\x1b[HPlease enlarge the terminal to 80 x 25 (now 60 x 20)\x1b[?25l");
    put(screen, 5, 5, "changed", 0x07);
    EXPECT_EQ(render(screen, shown, 60, 20), "");  // the request stays until the size changes
    EXPECT_EQ(render(screen, shown, 30, 20), "\x1b[0m\x1b[2J\x1b[HPlease enlarge the terminal to\x1b[?25l");
    EXPECT_EQ(render(screen, shown, 30, 20), "");

    // The text put while the terminal was too small appears now, as part of the full repaint.
    std::string back = render(screen, shown, 80, 25);
    EXPECT_EQ(back.rfind("\x1b[0m\x1b[2J", 0), 0u);
    EXPECT_NE(back.find("changed"), std::string::npos);
}

TEST(Renderer, InvalidPictureRepaintsEverything) {
    ScreenState screen = blankScreen();
    TerminalPicture shown;
    render(screen, shown);
    // The recorded cells still equal the screen, yet they must be sent again.
    shown.valid = false;  // what a child process or a resume leaves behind
    std::string again = render(screen, shown);
    EXPECT_EQ(again.rfind("\x1b[0m\x1b[2J", 0), 0u);
    EXPECT_EQ(count(again, " "), 80u * 25);
}

TEST(Renderer, TerminalCursorFollowsTheConsoleCursorWhenVisible) {
    ScreenState screen = blankScreen();
    TerminalPicture shown;
    render(screen, shown);
    screen.cursorVisible = true;
    screen.cursorColumn = 5;
    screen.cursorRow = 24;
    // The move comes before the cursor is shown. The first frame had hidden it, so it has to be
    // switched on here, and not again in the later renders.
    EXPECT_EQ(render(screen, shown), "\x1b[24;5H\x1b[?25h");
    screen.cursorColumn = 6;
    EXPECT_EQ(render(screen, shown), " ");  // over a cell in the colours in force: write it again
    screen.cursorColumn = 1;
    EXPECT_EQ(render(screen, shown), "\r");
    screen.cursorVisible = false;
    EXPECT_EQ(render(screen, shown), "\x1b[?25l");
    EXPECT_EQ(render(screen, shown), "");
}

TEST(Renderer, ReverseVideoWhenTheColoursSwap) {
    ScreenState screen = blankScreen(0x1F);
    TerminalPicture shown;
    render(screen, shown);
    put(screen, 0, 1, "menu", 0xF1);
    put(screen, 0, 2, "help", 0x70);
    put(screen, 0, 3, "back", 0x1F);
    // "menu" needs only the swap. "help" keeps reverse video, so the settings are written swapped:
    // 37;40 shows black on light grey. "back" stays reversed too, since 34;107 is shorter than
    // 27;97;44.
    EXPECT_EQ(render(screen, shown), "\x1b[2H\x1b[7mmenu\n\r\x1b[37;40mhelp\n\r\x1b[34;107mback");
}

// A small terminal: cursor moves, line feed, carriage return, backspace, clear and the
// 16-colour SGR codes with reverse video, no wrapping. It checks the renderer's output
// against the cells it was meant to show.
class Terminal16 {
public:
    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            char c = bytes[i];
            if (c == '\x1b') {
                // The search starts behind the two-byte introducer and stops at the final letter,
                // which parameters never contain.
                std::size_t end = bytes.find_first_of("ABCDHJmhl", i + 2);
                ASSERT_NE(end, std::string::npos);
                // Private sequences, here the cursor's visibility, change no cell and are skipped.
                if (bytes[i + 2] != '?') sequence(bytes.substr(i + 2, end - i - 2), bytes[end]);
                i = end;
            } else if (c == '\n') {
                ++y;
            } else if (c == '\r') {
                x = 0;
            } else if (c == '\b') {
                --x;
            } else {
                // Fails before an out-of-range position could write outside the array.
                ASSERT_TRUE(x >= 0 && x < 80 && y >= 0 && y < 25) << x << "," << y;
                cells[y][x][0] = static_cast<uint8_t>(c);
                // Stores the colours as seen, with reverse video applied, so they compare directly
                // with the screen's attributes. Each byte is one cell, so only single-byte
                // characters work here.
                cells[y][x][1] = static_cast<uint8_t>(reversed ? (foreground << 4) | background : (background << 4) | foreground);
                // The cursor stays in the last column instead of wrapping; the renderer sends an
                // absolute move after that column.
                if (x < 79) ++x;
            }
        }
    }

    uint8_t cells[25][80][2] = {};

private:
    void sequence(const std::string& parameters, char final) {
        std::vector<int> numbers;
        std::size_t start = 0;
        for (;;) {
            std::size_t end = parameters.find(';', start);
            std::string part = parameters.substr(start, end - start);
            // -1 marks an omitted parameter: ";11" becomes -1, 11, which a cursor move reads as
            // row 1, column 11.
            numbers.push_back(part.empty() ? -1 : std::stoi(part));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        int count = numbers[0] < 0 ? 1 : numbers[0];
        switch (final) {
        case 'A': y -= count; break;
        case 'B': y += count; break;
        case 'C': x += count; break;
        case 'D': x -= count; break;
        case 'H':
            y = count - 1;
            x = numbers.size() > 1 && numbers[1] > 0 ? numbers[1] - 1 : 0;
            break;
        case 'm':
            for (int n : numbers) colour(n);
            break;
        // Clearing ends up here and leaves the cells alone. In the random test only the first
        // frame clears, and it writes every cell anyway.
        default: break;
        }
    }

    void colour(int n) {
        // The same table as the renderer's, as the mapping is its own inverse: 4 becomes 1 and 1
        // becomes 4.
        static const int VgaOfSgr[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        if (n <= 0) foreground = 7, background = 0, reversed = false;
        else if (n == 7) reversed = true;
        else if (n == 27) reversed = false;
        else if (n >= 30 && n <= 37) foreground = VgaOfSgr[n - 30];
        else if (n >= 90 && n <= 97) foreground = 8 + VgaOfSgr[n - 90];
        else if (n >= 40 && n <= 47) background = VgaOfSgr[n - 40];
        else if (n >= 100 && n <= 107) background = 8 + VgaOfSgr[n - 100];
        else ADD_FAILURE() << "SGR " << n;
    }

    int x = 0, y = 0, foreground = 7, background = 0;
    bool reversed = false;
};

TEST(Renderer, RandomChangesLeaveTheTerminalShowingTheCells) {
    // A fixed seed, so a failing frame comes up again on the next run.
    std::mt19937 random(1234);
    // Few attributes, so that swapped pairs and equal runs come up often.
    const uint8_t attributes[] = {0x1F, 0xF1, 0x70, 0x07, 0x1B, 0x80, 0x4F};
    ScreenState screen = blankScreen(0x1F);
    TerminalPicture shown;
    Terminal16 terminal;
    for (int frame = 0; frame < 300; ++frame) {
        // Every tenth frame, the first included, changes much of the screen; the others make 1 to
        // 12 short runs, which exercise the moves.
        int changes = frame % 10 == 0 ? 400 : 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < changes; ++i) {
            int x = static_cast<int>(random() % 80), y = static_cast<int>(random() % 25);
            int length = 1 + static_cast<int>(random() % 6);
            uint8_t attribute = attributes[random() % std::size(attributes)];
            for (int k = 0; k < length && x + k < 80; ++k) {
                // Characters from '!' to 'z' are plain ASCII, one byte each in UTF-8, as the
                // terminal model needs.
                screen.cells[y][x + k][0] = static_cast<uint8_t>('!' + random() % 90);
                screen.cells[y][x + k][1] = attribute;
            }
        }
        // Picture and terminal both live through all frames, so an error in either shows up in the
        // comparison below, even when a later frame reveals it.
        terminal.feed(render(screen, shown));
        ASSERT_EQ(std::memcmp(terminal.cells, screen.cells, sizeof screen.cells), 0) << "frame " << frame;
    }
}

}  // namespace
}  // namespace platform
