#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The console for tests: cells in memory, a scripted key queue and a clock that records delays
// instead of sleeping.

namespace platform::headless {

// Extended keys as the keyboard delivers them: 0, then the scan code.
inline constexpr int Home = 71, Up = 72, PageUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
                     PageDown = 81, Insert = 82, Delete = 83;
inline constexpr int Enter = 13, Escape = 27, Space = 32, Backspace = 8;

// Raised when a loop waits for a key that the script does not hold.
struct KeysExhausted : std::runtime_error {
    KeysExhausted() : std::runtime_error("the key script ran out while the program waited for a key") {}
};

// Installs the headless backend and resets the screen (blanks in light grey on black, cursor
// at 1,1 and visible, attribute 0x07), the key queue and the recorded delays.
void start();

// Queues ordinary key codes as they are.
void pushKeys(std::initializer_list<int> codes);
void pushText(const std::string& text);
// Queues an extended key: 0, then the scan code.
void pushExtended(int scanCode);
// Queues the key codes that these raw terminal bytes decode to, as if the terminal had sent them
// and then stayed quiet long enough for a lone ESC to count as the Escape key.
void pushBytes(std::string_view bytes);
// Queues a step that runs when the reader reaches it, before the next key is taken; it may
// look at the screen and queue more keys.
void pushStep(std::function<void()> step);
// Key codes still waiting.
std::size_t pendingKeys();

// Every delay asked for since start, in milliseconds.
const std::vector<int>& delays();
int totalDelay();

// The screen: characters of a row as CP437 bytes, a row's attributes, all 4000 bytes.
std::string rowText(int row);
std::string rowText(int row, int fromColumn, int toColumn);
std::vector<uint8_t> rowAttributes(int row);
std::vector<uint8_t> screenBytes();

}  // namespace platform::headless
