#pragma once

#include "platform/console_backend.h"

#include <cstdint>
#include <string>

// Turns the console's cells into terminal output. It remembers what the terminal shows and
// sends only what changed, choosing the shortest cursor moves and colour changes it knows.

namespace platform {

enum class ColourMode : uint8_t { Sixteen, Palette256, TrueColour };

// 24-bit colour where COLORTERM says so, 256 colours where TERM names them, else 16 colours.
// Either argument may be null.
ColourMode colourModeFor(const char* term, const char* colorterm);

// What the terminal shows now, as far as the renderer knows.
struct TerminalPicture {
    uint8_t cells[25][80][2] = {};
    int columns = 0;  // the terminal size the picture was drawn for
    int rows = 0;
    bool valid = false;     // false: the next render repaints everything
    bool tooSmall = false;  // the terminal shows the request to enlarge it
    int attribute = -1;     // the colours in force, -1 unknown
    bool reversed = false;  // reverse video is on: the colour settings hold them swapped
    int cursorX = -1;       // 0-based terminal position, -1 unknown
    int cursorY = -1;
    int cursorShown = -1;   // 1 shown, 0 hidden, -1 unknown
};

// Appends to `out` the bytes that take a terminal of `columns` x `rows` from `shown` to `screen`,
// and records the result in `shown`. The 80 x 25 screen is centred in a larger terminal; a
// smaller one gets a one-line request to enlarge it instead.
void renderScreen(const ScreenState& screen, int columns, int rows, ColourMode mode, TerminalPicture& shown,
                  std::string& out);

// Appends the escape sequence that selects `attribute`'s colours, all of them.
void appendColours(uint8_t attribute, ColourMode mode, std::string& out);

}  // namespace platform
