/*
 * Keeps the one screen of the process, its cells, cursor and attribute, and hands it to the
 * installed backend with requests for keys, delays and redraws. The output functions only change
 * this state; nothing shows it until one of the backend calls. Cursor positions count from 1 and
 * cell positions from 0, so the text functions subtract 1 before they index. There is no locking
 * around the shared state.
 */
#include "platform/terminal/console.h"

#include "platform/signals/launch_guard.h"
#include "platform/terminal/console_backend.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// The cells have no default in ScreenState, so they are blanked here, in the same 0x07 that the
// current attribute starts with.
ScreenState state = [] {
    ScreenState initial;
    for (auto& row : initial.cells) {
        for (auto& cell : row) {
            cell[0] = ' ';
            cell[1] = 0x07;
        }
    }
    return initial;
}();

ConsoleBackend* backend = nullptr;

bool onScreen(int column, int row) {
    return column >= 0 && column < ScreenColumns && row >= 0 && row < ScreenRows;
}

void scrollUp() {
    // The lower 24 rows move up one, 24 x 160 = 3840 bytes; source and destination overlap, hence
    // memmove.
    std::memmove(state.cells[0], state.cells[1], sizeof state.cells - sizeof state.cells[0]);
    for (auto& cell : state.cells[ScreenRows - 1]) {
        cell[0] = ' ';
        cell[1] = state.attribute;
    }
}

}  // namespace

ScreenState& screenState() { return state; }

// Null leaves the console without a backend. The pointer is kept as given, so the object must live
// until another is installed.
void installBackend(ConsoleBackend* newBackend) { backend = newBackend; }

void setAttribute(uint8_t attribute) { state.attribute = attribute; }
uint8_t currentAttribute() { return state.attribute; }

void placeCursor(int column, int row) {
    state.cursorColumn = std::clamp(column, 1, ScreenColumns);
    state.cursorRow = std::clamp(row, 1, ScreenRows);
}
int cursorColumn() { return state.cursorColumn; }
int cursorRow() { return state.cursorRow; }
void hideCursor() { state.cursorVisible = false; }
void showCursor() { state.cursorVisible = true; }
bool cursorVisible() { return state.cursorVisible; }

void writeText(const char* text) {
    for (; *text != '\0'; ++text) {
        int column = state.cursorColumn - 1;
        int row = state.cursorRow - 1;
        if (row >= ScreenRows) return;
        state.cells[row][column][0] = static_cast<uint8_t>(*text);
        state.cells[row][column][1] = state.attribute;
        // From column 78 of row 1, "abcd" puts abc in columns 78 to 80 and d at the start of row
        // 2, leaving the cursor in column 2.
        if (++state.cursorColumn > ScreenColumns) {
            if (state.cursorRow == ScreenRows) {
                state.cursorColumn = ScreenColumns;  // the last cell: the cursor stays on it
                return;
            }
            state.cursorColumn = 1;
            ++state.cursorRow;
        }
    }
}

void readCells(int x1, int y1, int x2, int y2, uint8_t* cells) {
    for (int row = y1; row <= y2; ++row) {
        // The pointer advances for clipped cells too, so each remaining cell keeps its place in
        // the buffer, which must cover the whole rectangle.
        for (int column = x1; column <= x2; ++column, cells += 2) {
            if (!onScreen(column, row)) continue;
            cells[0] = state.cells[row][column][0];
            cells[1] = state.cells[row][column][1];
        }
    }
}

void writeCells(int x1, int y1, int x2, int y2, const uint8_t* cells) {
    for (int row = y1; row <= y2; ++row) {
        for (int column = x1; column <= x2; ++column, cells += 2) {
            if (!onScreen(column, row)) continue;
            state.cells[row][column][0] = cells[0];
            state.cells[row][column][1] = cells[1];
        }
    }
}

void putCell(int column, int row, uint8_t character, uint8_t attribute) {
    if (!onScreen(column, row)) return;
    state.cells[row][column][0] = character;
    state.cells[row][column][1] = attribute;
}

void setCellAttribute(int column, int row, uint8_t attribute) {
    if (onScreen(column, row)) state.cells[row][column][1] = attribute;
}

uint8_t cellCharacter(int column, int row) {
    return onScreen(column, row) ? state.cells[row][column][0] : 0;
}

uint8_t cellAttribute(int column, int row) {
    return onScreen(column, row) ? state.cells[row][column][1] : 0;
}

void clearScreen() {
    for (auto& row : state.cells) {
        for (auto& cell : row) {
            cell[0] = ' ';
            cell[1] = state.attribute;
        }
    }
    state.cursorColumn = 1;
    state.cursorRow = 1;
}

void streamPut(char character) {
    switch (character) {
    case '\n':
        state.cursorColumn = 1;
        // At the bottom the cursor row stays 25 and the text moves instead.
        if (state.cursorRow == ScreenRows) scrollUp();
        else ++state.cursorRow;
        return;
    case '\r':
        state.cursorColumn = 1;
        return;
    case '\b':
        if (state.cursorColumn > 1) --state.cursorColumn;
        return;
    default:
        break;
    }
    state.cells[state.cursorRow - 1][state.cursorColumn - 1][0] = static_cast<uint8_t>(character);
    state.cells[state.cursorRow - 1][state.cursorColumn - 1][1] = state.attribute;
    // Unlike writeText, a character in the last cell scrolls the screen at once, without waiting
    // for the next one.
    if (++state.cursorColumn > ScreenColumns) {
        state.cursorColumn = 1;
        if (state.cursorRow == ScreenRows) scrollUp();
        else ++state.cursorRow;
    }
}

void streamWrite(const char* text) {
    for (; *text != '\0'; ++text) streamPut(*text);
}

// With no console open there is no keyboard either: every reader gets Escape at once, so that a
// loop waiting for a key ends instead of spinning.
// An interrupted launch waits for nothing either.
bool keyWaiting() { return backend == nullptr || launchInterruption() != 0 || backend->keyWaiting(state); }

// Uses the same two conditions as keyWaiting, so a loop that was told a key waits does not block
// here during an interruption. Keys queued in the backend stay there for later.
int readKey() { return backend != nullptr && launchInterruption() == 0 ? backend->readKey(state) : InterruptedKey; }

void delayMs(int milliseconds) {
    if (backend != nullptr && launchInterruption() == 0) backend->delay(milliseconds, state);
}

// Not held back by an interrupted launch, unlike keys and delays.
void flushScreen() {
    if (backend != nullptr) backend->flush(state);
}

}  // namespace platform
