#pragma once

#include <cstdint>
#include <string>

// The PC character set (code page 437) against Unicode: what a cell's character looks like on a
// UTF-8 terminal, and which PC character a typed Unicode character is.

namespace platform {

// The glyph of every code: 0 is a blank, 0x01-0x1F are the PC pictures, 0x7F is the house.
char32_t cp437ToUnicode(uint8_t code);

// The glyph of `code` as UTF-8, one to three bytes.
const std::string& cp437Utf8(uint8_t code);

// The PC code for a typed character: ASCII 0x20-0x7E as it is, and the characters of the upper
// half (0x80-0xFF). -1 when the character has no typeable PC code; the pictures of the control
// codes are not typeable, so that a pasted ♪ never acts as Enter.
int unicodeToCp437(char32_t character);

// Appends `character` to `out` as UTF-8.
void appendUtf8(std::string& out, char32_t character);

}  // namespace platform
