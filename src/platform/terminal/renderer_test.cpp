#include "platform/terminal/renderer.h"

#include "platform/terminal/cp437.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vterm.h>

namespace platform {
namespace {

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

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

void put(ScreenState& screen, int x, int y, const char* text, uint8_t attribute) {
    for (; *text != '\0'; ++text, ++x) {
        screen.cells[y][x][0] = static_cast<uint8_t>(*text);
        screen.cells[y][x][1] = attribute;
    }
}

const TerminalCapabilities& entry(const char* term, const char* colorTerm = nullptr, const char* codeset = "UTF-8") {
    static std::map<std::string, TerminalCapabilities> loaded;
    std::string key = std::string(term) + "/" + (colorTerm != nullptr ? colorTerm : "") + "/" + codeset;
    auto found = loaded.find(key);
    if (found == loaded.end()) {
        TerminalCapabilities capabilities;
        EXPECT_TRUE(loadCapabilities(term, colorTerm, nullptr, codeset, nullptr, capabilities)) << term;
        found = loaded.emplace(key, capabilities).first;
    }
    return found->second;
}

// 16 colours, repeats, the usual xterm strings.
const TerminalCapabilities& xterm16() { return entry("xterm-16color"); }

std::string render(const ScreenState& screen, TerminalPicture& shown, int columns = 80, int rows = 25,
                   const TerminalCapabilities& capabilities = xterm16()) {
    std::string out;
    renderScreen(screen, columns, rows, capabilities, shown, out);
    return out;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
    return found;
}

constexpr char Reset[] = "\x1b(B\x1b[m\x1b[H\x1b[2J";

TEST(Renderer, FirstFrameRepaintsEverythingAndAnUnchangedScreenSendsNothing) {
    ScreenState screen = blankScreen();
    screen.cells[0][0][0] = 201;
    screen.cells[24][79][0] = 219;
    TerminalPicture shown;
    std::string first = render(screen, shown);
    // Light grey on black is the terminal's own default after the reset: no colours at all.
    // A row's end leaves the column uncertain: a carriage return settles it.
    std::string rows = "\xE2\x95\x94" + repeated(" ", 79);
    for (int y = 1; y < 24; ++y) rows += "\r\n" + repeated(" ", 80);
    rows += "\r\n" + repeated(" ", 79) + "\xE2\x96\x88";
    EXPECT_EQ(first, std::string(Reset) + "\x1b[37m\x1b[40m" + rows + "\x1b[?25l");
    EXPECT_EQ(render(screen, shown), "");
}

TEST(Renderer, TwoShortChangedLinesSendOnlyTheirCells) {
    ScreenState screen = blankScreen();
    TerminalPicture shown;
    render(screen, shown);
    put(screen, 10, 3, "abc", 0x1F);
    put(screen, 40, 7, "xy", 0x1F);
    EXPECT_EQ(render(screen, shown), "\x1b[4;11H\x1b[97m\x1b[44mabc\x1b[8;41Hxy");
    EXPECT_EQ(render(screen, shown), "");
}

TEST(Renderer, ShortMovesAndOnlyTheChangedColour) {
    ScreenState screen = blankScreen();
    TerminalPicture shown;
    render(screen, shown);
    put(screen, 20, 0, "cde", 0x07);
    put(screen, 20, 1, "f", 0x07);  // down a line and back
    put(screen, 30, 1, "g", 0x07);
    put(screen, 32, 1, "h", 0x07);  // the blank between is in the colours in force: written again
    put(screen, 10, 2, "a", 0x0F);
    put(screen, 12, 2, "b", 0x0F);  // the blank between is in other colours: moved over
    EXPECT_EQ(render(screen, shown), "\x1b[1;21Hcde\n\x1b[3Df\x1b[9Cg h\n\x1b[23D\x1b[97ma\x1b[Cb");
}

// A run of one cell goes out as the character and a repeat, as ncurses sends it: only where the
// entry has one, never in a UTF-8 screen (tmux repeats only ASCII there, GNU screen nothing),
// and only after a character of one byte.
TEST(Renderer, ARunOfOneCellIsOneCharacterAndARepeatOnlyOutsideUtf8AfterASingleByte) {
    struct Case {
        const char* term;
        const char* codeset;
        uint8_t character;
        std::string sent;
    };
    const Case cases[] = {
        {"xterm-16color", "ANSI_X3.4-1968", 'x', "x\x1b[39b"},
        {"xterm-16color", "ANSI_X3.4-1968", 0xCD, "\x1b(0q\x1b[39b"},  // line drawing: one byte too
        {"xterm-16color", "UTF-8", 'x', repeated("x", 40)},
        {"xterm-16color", "UTF-8", 0xCD, repeated("\xE2\x95\x90", 40)},
        {"xterm-16color", "GB18030", 0xE0, repeated("\xA6\xC1", 40)},  // alpha, two bytes there
        {"screen-256color", "ANSI_X3.4-1968", 'x', repeated("x", 40)},  // no repeat in the entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.term << " " << c.codeset << " " << int(c.character));
        const TerminalCapabilities& capabilities = entry(c.term, nullptr, c.codeset);
        ScreenState screen = blankScreen();
        TerminalPicture shown;
        render(screen, shown, 80, 25, capabilities);
        for (int x = 5; x < 45; ++x) screen.cells[9][x][0] = c.character;
        EXPECT_EQ(render(screen, shown, 80, 25, capabilities), "\x1b[10;6H" + c.sent);
    }
}

TEST(Renderer, ColoursInEachMode) {
    struct Case {
        const char* term;
        const char* colorTerm;
        uint8_t attribute;
        const char* look;
    };
    const Case cases[] = {
        {"xterm-16color", nullptr, 0x4E, "\x1b[93m\x1b[41m"},
        {"xterm-16color", nullptr, 0x70, "\x1b[7m"},  // the colours in force swapped
        {"xterm-16color", nullptr, 0x80, "\x1b[7m\x1b[90m"},  // bit 7 is a bright background, never blinking
        {"xterm-256color", nullptr, 0x4E, "\x1b[38;5;227m\x1b[48;5;124m"},
        {"xterm-256color", nullptr, 0x16, "\x1b[38;5;130m\x1b[48;5;19m"},
        {"xterm-256color", "truecolor", 0x4E, "\x1b[38;2;255;255;85m\x1b[48;2;170;0;0m"},
        {"xterm-256color", "truecolor", 0x0F, "\x1b[38;5;231m"},  // exact white and black are shorter as 231 and 16
        {"xterm-256color", "truecolor", 0x1E, "\x1b[38;2;255;255;85m\x1b[48;2;0;0;170m"},
        {"xterm-direct", nullptr, 0x16, "\x1b[38:2::170:85:0m\x1b[48:2::0:0:170m"},
        // Eight colours: bright text as bold, bright grounds as their dark twins.
        {"xterm", nullptr, 0x4E, "\x1b[1m\x1b[33m\x1b[41m"},
        {"xterm", nullptr, 0xF1, "\x1b[7m\x1b[44m"},  // blue on light grey: the light grey text swapped
        {"xterm", nullptr, 0x80, "\x1b[1m\x1b[30m"},   // black on black would hide the shades
        // No colours: highlights and bars in reverse video, the error box bold reverse.
        {"vt100", nullptr, 0xF1, "\x1b[7m"},
        {"vt100", nullptr, 0x70, "\x1b[7m"},
        {"vt100", nullptr, 0x4F, "\x1b[7m\x1b[1m"},
        {"vt100", nullptr, 0x47, "\x1b[7m\x1b[1m"},
        {"vt100", nullptr, 0x1F, ""},
        {"vt100", nullptr, 0x80, ""},
    };
    // Each from light grey on black, so that colours already in force are not sent again.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.term << " " << int(c.attribute));
        const TerminalCapabilities& capabilities = entry(c.term, c.colorTerm);
        ScreenState screen = blankScreen(0x07);
        TerminalPicture shown;
        render(screen, shown, 80, 25, capabilities);
        put(screen, 0, 5, "x", c.attribute);
        EXPECT_EQ(render(screen, shown, 80, 25, capabilities), std::string("\x1b[6;1H") + c.look + "x");
    }
}

TEST(Renderer, LineDrawingAndOtherCharactersOutsideUtf8) {
    const TerminalCapabilities& vt100 = entry("vt100", nullptr, "ANSI_X3.4-1968");
    ScreenState screen = blankScreen();
    TerminalPicture shown;
    render(screen, shown, 80, 25, vt100);
    put(screen, 0, 3, "\xC9\xCD\xBB\xB0\x18\x82!", 0x07);
    // Frame and shade in the line-drawing set; an arrow it lacks as its ASCII stand-in; the
    // accented letter transliterated as the C locale can (not at all).
    EXPECT_EQ(render(screen, shown, 80, 25, vt100), "\x1b[4;1H\x0elqka\x0f^?!");

    const TerminalCapabilities& linux = entry("linux", nullptr, "ANSI_X3.4-1968");
    EXPECT_EQ(linux.glyphs[0x18], "-");  // its own arrows
    EXPECT_TRUE(linux.lineDrawing.test(0x18));
    EXPECT_FALSE(linux.lineDrawing.test('q'));
    // Without line drawing: ASCII stand-ins, # and : for the shades.
    const TerminalCapabilities& dumbish = entry("ansi-mini", nullptr, "ANSI_X3.4-1968");
    EXPECT_EQ(dumbish.glyphs[0xCD] + dumbish.glyphs[0xBA] + dumbish.glyphs[0xC9] + dumbish.glyphs[0xB0] +
                  dumbish.glyphs[0xB2],
              "-|+:#");
}

TEST(Renderer, ResizeRepaintsCentredAndSmallTerminalAsksToBeEnlarged) {
    ScreenState screen = blankScreen();
    put(screen, 0, 0, "T", 0x70);
    TerminalPicture shown;
    render(screen, shown);

    std::string larger = render(screen, shown, 100, 30);
    EXPECT_EQ(larger.rfind(std::string(Reset) + "\x1b[3;11H\x1b[30m\x1b[47mT\x1b[7m" + repeated(" ", 79), 0), 0u)
        << testing::PrintToString(larger.substr(0, 40));
    EXPECT_EQ(count(larger, "\n\x1b[80D"), 24u);  // each next row starts at the same column
    EXPECT_EQ(render(screen, shown, 100, 30), "");

    std::string small = render(screen, shown, 60, 20);
    EXPECT_EQ(small, std::string(Reset) + "Please enlarge the terminal to 80 x 25 (now 60 x 20)\x1b[?25l");
    put(screen, 5, 5, "changed", 0x07);
    EXPECT_EQ(render(screen, shown, 60, 20), "");  // the request stays until the size changes
    EXPECT_EQ(render(screen, shown, 30, 20), std::string(Reset) + "Please enlarge the terminal to\x1b[?25l");
    EXPECT_EQ(render(screen, shown, 30, 20), "");

    std::string back = render(screen, shown, 80, 25);
    EXPECT_EQ(back.rfind(Reset, 0), 0u);
    EXPECT_NE(back.find("changed"), std::string::npos);
}

TEST(Renderer, InvalidPictureRepaintsEverything) {
    ScreenState screen = blankScreen();
    TerminalPicture shown;
    render(screen, shown);
    shown.valid = false;  // what a child process or a resume leaves behind
    TerminalPicture nothingShown;
    // As on a terminal nothing is known of, but for the cursor, which is known hidden.
    EXPECT_EQ(render(screen, shown) + "\x1b[?25l", render(screen, nothingShown));
}

TEST(Renderer, TerminalCursorFollowsTheConsoleCursorWhenVisible) {
    ScreenState screen = blankScreen();
    TerminalPicture shown;
    render(screen, shown);
    screen.cursorVisible = true;
    screen.cursorColumn = 5;
    screen.cursorRow = 24;
    EXPECT_EQ(render(screen, shown), "\x1b[24;5H\x1b[?12l\x1b[?25h");
    screen.cursorColumn = 6;
    EXPECT_EQ(render(screen, shown), " ");  // over a cell in the colours in force: write it again
    screen.cursorColumn = 1;
    EXPECT_EQ(render(screen, shown), "\r");
    screen.cursorVisible = false;
    EXPECT_EQ(render(screen, shown), "\x1b[?25l");
    EXPECT_EQ(render(screen, shown), "");
}

TEST(Renderer, ReverseVideoWhenTheColoursSwapAndOneChangeForEachAttribute) {
    ScreenState screen = blankScreen(0x1F);
    TerminalPicture shown;
    render(screen, shown);
    put(screen, 0, 1, "menu", 0xF1);
    put(screen, 0, 2, "help", 0x70);
    put(screen, 0, 3, "back", 0x1F);
    put(screen, 0, 4, "list", 0xF1);
    // The colours in force first, then the swap, then the rest.
    EXPECT_EQ(render(screen, shown), "\x1b[4;1Hback\x1b[2A\r\x1b[7mmenu\x1b[3B\rlist\x1b[2A\r\x1b[37m\x1b[40mhelp");
}

// The VGA attribute a libvterm cell shows, reverse video applied; the colours are SGR 0-15.
int shownAttribute(VTermScreen* terminal, int x, int y) {
    static const int VgaOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    VTermScreenCell cell;
    vterm_screen_get_cell(terminal, VTermPos{y, x}, &cell);
    auto vga = [](const VTermColor& colour, int fallback) {
        if (!VTERM_COLOR_IS_INDEXED(&colour)) return fallback;
        return VgaOfAnsi[colour.indexed.idx & 7] + (colour.indexed.idx & 8);
    };
    int foreground = vga(cell.fg, 7), background = vga(cell.bg, 0);
    if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) foreground = 7;
    if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) background = 0;
    return cell.attrs.reverse ? foreground << 4 | background : background << 4 | foreground;
}

TEST(Renderer, RandomChangesLeaveTheTerminalShowingTheCells) {
    std::mt19937 random(1234);
    // Few attributes and characters, so that swapped pairs, equal runs and repeats come up often.
    const uint8_t attributes[] = {0x1F, 0xF1, 0x70, 0x07, 0x1B, 0x80, 0x4F};
    const uint8_t characters[] = {'a', 'b', ' ', 0xCD, 0xB0, 0x18};
    VTerm* vt = vterm_new(25, 80);
    vterm_set_utf8(vt, 1);
    VTermScreen* terminal = vterm_obtain_screen(vt);
    vterm_screen_reset(terminal, 1);
    vterm_input_write(vt, xterm16().wrapOff.data(), xterm16().wrapOff.size());  // as the console sets it
    ScreenState screen = blankScreen(0x1F);
    TerminalPicture shown;
    for (int frame = 0; frame < 300; ++frame) {
        int changes = frame % 10 == 0 ? 400 : 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < changes; ++i) {
            int x = static_cast<int>(random() % 80), y = static_cast<int>(random() % 25);
            int length = 1 + static_cast<int>(random() % 12);
            uint8_t attribute = attributes[random() % std::size(attributes)];
            uint8_t character = characters[random() % std::size(characters)];
            for (int k = 0; k < length && x + k < 80; ++k) {
                screen.cells[y][x + k][0] = random() % 3 == 0 ? characters[random() % std::size(characters)] : character;
                screen.cells[y][x + k][1] = attribute;
            }
        }
        std::string out = render(screen, shown);
        vterm_input_write(vt, out.data(), out.size());
        for (int y = 0; y < 25; ++y) {
            for (int x = 0; x < 80; ++x) {
                VTermScreenCell cell;
                vterm_screen_get_cell(terminal, VTermPos{y, x}, &cell);
                char32_t shownCharacter = cell.chars[0] == 0 ? U' ' : cell.chars[0];
                ASSERT_EQ(shownCharacter, cp437ToUnicode(screen.cells[y][x][0])) << "frame " << frame << " at " << x << "," << y;
                ASSERT_EQ(shownAttribute(terminal, x, y), screen.cells[y][x][1]) << "frame " << frame << " at " << x << "," << y;
            }
        }
    }
    vterm_free(vt);
}

}  // namespace
}  // namespace platform
