/*
 * Edits one line of text in a framed box, and turns text into a number. TextField saves the
 * screen, draws the box and leaves the typing to editLine, which works on a private copy and
 * writes to the caller's buffer only on Enter. The result is 0 for Enter and 1 for Escape, and the
 * screen is put back either way. The character sets are for callers to pass as allowed;
 * textToNumber stands apart and shares no state with the field.
 */
#include "common/text.h"
#include "platform/terminal/console.h"
#include "screen/area.h"
#include "screen/dialogs.h"

#include <cstring>

namespace screen {

// No double quote and no tilde: the game's files quote texts and write "~" for a default.
const char TextChars[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _+()!@#$%^&*-=\\/|?><,.;'[]{}`:";
// Both cases are taken and kept as typed: "1a2F" stays "1a2F".
const char HexChars[] = "0123456789ABCDEFabcdef";
const char DigitChars[] = "0123456789";

namespace {

// Room for 79 characters and the terminator, whatever width the caller asks for.
constexpr int WorkingSize = 80;
constexpr uint8_t Block = 219;

// The range test must come first: strchr finds the terminator when asked for 0, and it narrows its
// argument to char, so 0x141 would pass as 'A'.
bool isAllowed(int code, const char* allowed) {
    return code > 0 && code < 256 && std::strchr(allowed, code) != nullptr;
}

// One cell of width is kept for the cursor, so width 5 takes four characters. A longer initial
// text stays whole but accepts no key until Backspace has made it short enough. The caller's
// buffer must hold the longer of the two, plus a terminator.
int16_t editLine(int16_t fx, int16_t fy, char* text, int16_t width, const char* allowed) {
    char working[WorkingSize];
    common::copyText(text, working, WorkingSize - 1);
    int length = textLength(working);

    platform::setAttribute(AttrGauge);
    for (int i = 0; i < width; ++i) platform::putCell(fx + i, fy, ' ', AttrGauge);
    writeAt(fx, fy, working, AttrGauge);
    platform::putCell(fx + length, fy, Block, AttrGauge);

    for (;;) {
        int code = platform::readKey();
        // An extended key arrives as 0 and then its scan code. Left unread, the 75 of the Left key
        // would be typed as K.
        if (code == 0) {
            platform::readKey();  // an extended key: the field has no use for arrows or Delete
        } else if (code == 8) {
            if (length == 0) continue;
            working[--length] = '\0';
            platform::putCell(fx + length, fy, Block, AttrGauge);
            // Blanks the cell where the cursor stood before the deletion.
            platform::putCell(fx + length + 1, fy, ' ', AttrGauge);
        } else if (code == KeyEnter) {
            // The text is never longer than what the caller handed in or width - 1.
            common::copyText(working, text, length);
            return 0;
        } else if (code == KeyEscape) {
            return 1;
        } else if (isAllowed(code, allowed) && length < width - 1 && length < WorkingSize - 1) {
            platform::putCell(fx + length, fy, static_cast<uint8_t>(code), AttrGauge);
            working[length++] = static_cast<char>(code);
            working[length] = '\0';
            platform::putCell(fx + length, fy, Block, AttrGauge);
        }
    }
}

}  // namespace

int16_t TextField(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* title, char* text,
                  int16_t width, const char* allowed, const char* status) {
    SaveArea under = saveArea(x1, y1, static_cast<int16_t>(x2 + 2), static_cast<int16_t>(y2 + 1));
    drawDialogFrame(x1, y1, x2, y2, 0);
    writeAt(centreColumn(x1, x2, textLength(title)), static_cast<int16_t>(y1 + 1), title, AttrFrame);
    writeAt(centreColumn(x1, x2, textLength(status)), static_cast<int16_t>(y2 - 1), status, AttrFrame);
    int16_t result = editLine(centreColumn(x1, x2, width), static_cast<int16_t>(y1 + 3), text, width, allowed);
    restoreArea(x1, y1, static_cast<int16_t>(x2 + 2), static_cast<int16_t>(y2 + 1), under, 1);
    return result;
}

// Skips white space, takes at most one sign and stops at the first character that is not a digit;
// without digits the result is 0.
int32_t textToNumber(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = *text == '-';
    if (*text == '+' || *text == '-') ++text;
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // Past 32 bits the value sticks at the limit instead of overflowing.
        if (value <= int64_t{INT32_MAX} + 1) value = value * 10 + (*text - '0');
    }
    // The sign comes before the clamp, so that INT32_MIN, one further from zero than INT32_MAX,
    // can be reached.
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace screen
