#pragma once

#include "platform/terminal/capabilities.h"
#include "platform/terminal/console_backend.h"

#include <cstdint>
#include <string>

// Turns the console's cells into terminal output with the terminal's own capabilities. It
// remembers what the terminal shows and sends only what changed, choosing the shortest cursor
// moves, attribute changes and repeats the terminal offers.

namespace platform {

// The attributes in force on the terminal, as the renderer set them: colours in VGA numbers
// (-1 the terminal's default), bold and reverse video.
struct TerminalLook {
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool reverse = false;
    bool operator==(const TerminalLook&) const = default;
};

// What the terminal shows now, as far as the renderer knows.
struct TerminalPicture {
    uint8_t cells[25][80][2] = {};
    int columns = 0;  // the terminal size the picture was drawn for
    int rows = 0;
    bool valid = false;     // false: the next render repaints everything
    bool tooSmall = false;  // the terminal shows the request to enlarge it
    int attribute = -1;     // the cell attribute whose look is in force, -1 none
    TerminalLook look;
    bool lookKnown = false;
    bool lineDrawing = false;  // the line-drawing character set is in force
    int cursorX = -1;          // 0-based terminal position, -1 unknown
    int cursorY = -1;
    int cursorShown = -1;   // 1 shown, 0 hidden, -1 unknown
};

// The terminal attributes that show a cell attribute in the colour mode: the VGA colours, or
// their nearest forms where the terminal has fewer.
TerminalLook lookOf(uint8_t attribute, ColourMode mode);

// Appends to `out` the bytes that take a terminal of `columns` x `rows` from `shown` to `screen`,
// and records the result in `shown`. The 80 x 25 screen is centred in a larger terminal; a
// smaller one gets a one-line request to enlarge it instead.
void renderScreen(const ScreenState& screen, int columns, int rows, const TerminalCapabilities& capabilities,
                  TerminalPicture& shown, std::string& out);

// Appends the attributes off and then the look of `attribute`.
void appendAttribute(uint8_t attribute, const TerminalCapabilities& capabilities, std::string& out);

// Appends the cells as 25 plain lines (at most `columns` wide) for the terminal's main screen,
// attributes off at each line's end, and then moves the cursor up and right from the start of
// the last line to the console cursor.
void renderLines(const ScreenState& screen, int columns, const TerminalCapabilities& capabilities, std::string& out);

}  // namespace platform
