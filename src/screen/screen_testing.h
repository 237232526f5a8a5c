#pragma once

#include "platform/terminal/console.h"
#include "platform/terminal/headless.h"

#include <cstdint>
#include <string>
#include <vector>

// Helpers for the screen tests: a busy screen to draw over, so that putting it back shows.

namespace screen::testing {

// Starts the headless console and fills every cell with a character and attribute that depend
// on its place.
inline void startOnPatternedScreen() {
    platform::headless::start();
    for (int row = 0; row < platform::ScreenRows; ++row) {
        for (int column = 0; column < platform::ScreenColumns; ++column) {
            platform::putCell(column, row, static_cast<uint8_t>('!' + (column + row * 7) % 90),
                              static_cast<uint8_t>(0x21 + (column * 3 + row) % 0x5e));
        }
    }
}

inline uint8_t charAt(int column, int row) { return platform::cellCharacter(column, row); }
inline uint8_t attrAt(int column, int row) { return platform::cellAttribute(column, row); }

// The text of a row from column, length characters long.
inline std::string textAt(int column, int row, int length) {
    return platform::headless::rowText(row, column, column + length - 1);
}

// True when every cell of the run has this attribute.
inline bool runHasAttribute(int column, int row, int length, uint8_t attribute) {
    for (int x = column; x < column + length; ++x) {
        if (attrAt(x, row) != attribute) return false;
    }
    return true;
}

// The screen bytes without row 24, the help line that dialogs do not put back.
inline std::vector<uint8_t> bytesAboveHelpLine() {
    auto bytes = platform::headless::screenBytes();
    bytes.resize(static_cast<std::size_t>(platform::ScreenColumns * (platform::ScreenRows - 1) * 2));
    return bytes;
}

// Queues keys: below 0x100 an ordinary code, else 0x100 plus the scan code of an extended key.
inline constexpr int Ext = 0x100;
inline void pushKeyList(const std::vector<int>& keys) {
    for (int key : keys) {
        if (key >= Ext) platform::headless::pushExtended(key - Ext);
        else platform::headless::pushKeys({key});
    }
}

// Key lists joined, to build a script from parts.
inline std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace screen::testing
