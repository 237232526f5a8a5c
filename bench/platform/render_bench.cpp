// Bytes and time for the renderer when a menu's highlight moves one item: two labels change
// colour and the help line changes text, on a title screen with a framed menu.

#include "platform/terminal/renderer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

namespace {

using platform::ScreenState;
using platform::TerminalCapabilities;
using platform::TerminalPicture;

// Attribute bytes as stored beside each character. Selected is Text with its two hex digits
// swapped, so a highlight move changes only attributes in the menu, not characters.
constexpr uint8_t Backdrop = 0x80, HelpLine = 0x70, Frame = 0x1B, Text = 0x1F, Selected = 0xF1, Prompt = 0x1A;

// Does not clip: the caller must keep x plus the length within the row.
void text(ScreenState& screen, int x, int y, const char* characters, uint8_t attribute) {
    for (; *characters != '\0'; ++characters, ++x) {
        screen.cells[y][x][0] = static_cast<uint8_t>(*characters);
        screen.cells[y][x][1] = attribute;
    }
}

// Blanks the line before writing, so a shorter help text leaves nothing of a longer one. The text
// is centred on column 40: the 19 characters of "Select type of game" start at 40 - 9 = 31. Column
// 79 is left as it was.
void helpLine(ScreenState& screen, const char* help) {
    for (int x = 0; x < 79; ++x) {
        screen.cells[24][x][0] = ' ';
        screen.cells[24][x][1] = HelpLine;
    }
    text(screen, 40 - static_cast<int>(std::strlen(help)) / 2, 24, help, HelpLine);
}

// Labels and Help are read with the same index, so both must keep the same order and length.
const char* const Labels[] = {"Bot Options", "Player Options", "Map Selection", "Game type", "Enable modem joke",
                              "Save & Launch KOR-BOT"};
const char* const Help[] = {"Setup Difficulty and other options for the KOR-BOT", "Setup options for the player",
                            "Select Map for the KOR-BOT", "Select type of game", "Enable/Disables the modem joke",
                            "Save the current setup and play the KOR-BOT"};

// The main menu over the title screen with item `selected` highlighted.
ScreenState mainMenu(int selected) {
    ScreenState screen;
    for (auto& row : screen.cells) {
        for (auto& cell : row) {
            cell[0] = 176;
            cell[1] = Backdrop;
        }
    }
    text(screen, 0, 0, "    Duke 3D 1.4/1.5 KOR-BOT Setup Version 3.0", HelpLine);
    // The title is 45 characters long, so the rest of the top row is filled from column 45.
    for (int x = 45; x < 80; ++x) text(screen, x, 0, " ", HelpLine);
    const int x1 = 22, y1 = 5, x2 = 58, y2 = 18;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            bool edge = y == y1 || y == y2 || x == x1 || x == x2;
            // The side test comes first, so the corners get the side character 186 and not 205.
            screen.cells[y][x][0] = static_cast<uint8_t>(edge ? (x == x1 || x == x2 ? 186 : 205) : ' ');
            screen.cells[y][x][1] = Frame;
        }
        // Only the attribute changes, so the backdrop character still shows in the shadow, in
        // columns 59 and 60.
        screen.cells[y][x2 + 1][1] = 0x08;  // shadow
        screen.cells[y][x2 + 2][1] = 0x08;
    }
    text(screen, 36, y1 + 1, "Main Menu", Frame);
    text(screen, x1 + 2, y1 + 3, "Game Type ( Local )", Prompt);
    // The items take rows 10 to 15, and only the selected one gets the other attribute.
    for (int i = 0; i < 6; ++i) text(screen, x1 + 2, y1 + 5 + i, Labels[i], i == selected ? Selected : Text);
    text(screen, 26, y2 - 1, "Use Arrows, Enter or Escape", Frame);
    helpLine(screen, Help[selected]);
    screen.cursorVisible = false;
    return screen;
}

// The capabilities of a terminal entry in a UTF-8 locale.
TerminalCapabilities entry(const char* term, const char* colorTerm = nullptr) {
    TerminalCapabilities capabilities;
    // Stops the whole run if the entry cannot be loaded, since figures for some other terminal
    // would mislead.
    if (!platform::loadCapabilities(term, colorTerm, nullptr, "UTF-8", nullptr, capabilities)) std::abort();
    return capabilities;
}

// The first render lies outside the loop and leaves the state of the terminal in shown, so each
// timed render starts from the other menu already on display and has only the difference to send.
void highlightMoves(benchmark::State& state, const TerminalCapabilities& mode) {
    const ScreenState first = mainMenu(0);
    const ScreenState second = mainMenu(1);
    TerminalPicture shown;
    std::string out;
    platform::renderScreen(first, 80, 25, mode, shown, out);
    std::size_t bytes = 0;
    bool down = true;
    for (auto _ : state) {
        out.clear();
        // Starts with second because first is already shown. The flag then flips on each pass;
        // drawing the same screen twice would leave no move to measure.
        platform::renderScreen(down ? second : first, 80, 25, mode, shown, out);
        benchmark::DoNotOptimize(out.data());
        bytes = out.size();
        down = !down;
    }
    // This is the size of the last move only, so it can depend on whether the run ended on a move
    // down or up.
    state.counters["bytes_per_move"] = static_cast<double>(bytes);
}

void fullRepaint(benchmark::State& state, const TerminalCapabilities& mode) {
    const ScreenState screen = mainMenu(0);
    std::string out;
    for (auto _ : state) {
        // A new picture on each pass means nothing is known to be on the terminal, so the whole
        // screen is drawn again. Keeping it between passes would measure an unchanged screen.
        TerminalPicture shown;
        out.clear();
        platform::renderScreen(screen, 80, 25, mode, shown, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}

// The entry(...) arguments are evaluated when the benchmark function is called, before its loop,
// so loading the capabilities is not timed.
BENCHMARK_CAPTURE(highlightMoves, xterm16, entry("xterm-16color"));
BENCHMARK_CAPTURE(highlightMoves, xterm256, entry("xterm-256color"));
// Differs from xterm256 only in the second argument, so comparing the two shows what 24-bit colour
// costs.
BENCHMARK_CAPTURE(highlightMoves, truecolour, entry("xterm-256color", "truecolor"));
BENCHMARK_CAPTURE(highlightMoves, vt100, entry("vt100"));
BENCHMARK_CAPTURE(fullRepaint, xterm256, entry("xterm-256color"));
BENCHMARK_CAPTURE(fullRepaint, screen256, entry("screen-256color"));
BENCHMARK_CAPTURE(fullRepaint, truecolour, entry("xterm-256color", "truecolor"));

}  // namespace
