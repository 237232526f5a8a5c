#pragma once

#include <cstdint>

// What differs between the terminal and the headless console. The cells, cursor and attribute
// live in the console itself; a backend shows them and supplies keys and time.

namespace platform {

struct ScreenState {
    uint8_t cells[25][80][2];
    int cursorColumn = 1;  // 1-based
    int cursorRow = 1;
    uint8_t attribute = 0x07;
    bool cursorVisible = true;
};

class ConsoleBackend {
public:
    virtual ~ConsoleBackend() = default;
    // True when a key code is ready; may wait a few milliseconds first.
    virtual bool keyWaiting(const ScreenState& screen) = 0;
    // The next key code; waits for one.
    virtual int readKey(const ScreenState& screen) = 0;
    virtual void delay(int milliseconds, const ScreenState& screen) = 0;
    virtual void flush(const ScreenState& screen) = 0;
};

// The state every console call works on.
ScreenState& screenState();

// Makes `backend` the console's backend; the console does not own it.
void installBackend(ConsoleBackend* backend);

}  // namespace platform
