#pragma once

#include "platform/terminal/key_decoder.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

// What the terminal can do, read once from its terminfo entry and the locale's character set:
// the renderer turns cells into bytes with these strings only. Fixed strings have the entry's
// padding removed; an empty string is a capability the entry lacks.

namespace platform {

enum class ColourMode : uint8_t {
    None,        // no colours (or NO_COLOR asks for none): bold and reverse video stand for them
    Eight,       // bright foregrounds as bold, bright backgrounds as their dark twins
    Sixteen,
    Palette256,  // the nearest entries of the 256-colour cube and grey ramp
    TrueColour,  // the exact palette, as ISO 8613-6 sequences (COLORTERM said so)
    Direct,      // the exact palette, through the entry's own colour strings (its RGB flag)
};

struct TerminalCapabilities {
    std::string clear;           // clears and homes the cursor
    std::string enterScreen;     // smcup: the alternate screen
    std::string leaveScreen;     // rmcup
    std::string hideCursor;      // civis
    std::string showCursor;      // cnorm
    std::string wrapOff;         // rmam
    std::string wrapOn;          // smam
    std::string plain;           // sgr0: every attribute off
    std::string reverse;         // rev
    std::string reverseOff;      // rmso, where standout is reverse video
    std::string bold;            // bold
    std::string lineDrawingInit; // enacs
    std::string lineDrawingOn;   // smacs
    std::string lineDrawingOff;  // rmacs
    std::string carriageReturn;  // cr
    std::string up, down, left, right;  // one cell: cuu1, cud1, cub1, cuf1
    // Parameterised strings, for format(): moves by a count, the cursor address (row, column),
    // the column address, the colours and the repeat (character, count).
    std::string upBy, downBy, leftBy, rightBy, address, column, foreground, background, repeat;
    ColourMode colours = ColourMode::None;
    bool wrapsAtBottomRight = false;  // automatic margins that cannot be switched off, no newline glitch
    bool staysOnRowAtLastColumn = false;  // writing the last column leaves the cursor on its row

    // The bytes of every CP437 character; lineDrawing marks those sent in line-drawing mode.
    std::array<std::string, 256> glyphs;
    std::bitset<256> lineDrawing;

    int escapeWaitMs = EscapeWaitMs;  // how long a lone ESC waits for the rest of a sequence
};

// The entry for `term` and the character set `codeset` (nl_langinfo(CODESET)); `colorTerm`,
// `noColor` and `escDelay` are COLORTERM, NO_COLOR and ESCDELAY, any may be null. False when the
// entry is unknown or cannot address the cursor.
bool loadCapabilities(const char* term, const char* colorTerm, const char* noColor, const char* codeset,
                      const char* escDelay, TerminalCapabilities& capabilities);

// A parameterised capability filled in, without padding.
std::string format(const std::string& capability, int first, int second = 0);

}  // namespace platform
