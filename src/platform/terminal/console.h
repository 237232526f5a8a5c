#pragma once

#include <cstdint>

// The 80 x 25 text screen and the PC keyboard, as conio offered them. One process-wide console;
// behind it either the terminal (the program) or the headless backend (tests).

namespace platform {

inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenRows = 25;
inline constexpr int ScreenBytes = ScreenColumns * ScreenRows * 2;

// Attribute: low nibble foreground, high nibble background, bit 7 a bright background.
void setAttribute(uint8_t attribute);
uint8_t currentAttribute();

// Cursor, 1-based like gotoxy: column 1 to 80, row 1 to 25.
void placeCursor(int column, int row);
int cursorColumn();
int cursorRow();
void hideCursor();
void showCursor();  // the normal underline shape
bool cursorVisible();

// Writes text at the cursor in the current attribute and advances the cursor. Control
// characters are written as cells, not interpreted. A row that is full wraps to the next;
// nothing is written past the last cell of the screen, and nothing scrolls.
void writeText(const char* text);

// Rectangles of cells, 0-based inclusive corners, two bytes a cell (character, attribute),
// row by row, top row first: the layout of a saved screen area and of KOR-BOT.BIN.
// Cells of the rectangle outside the screen are skipped (their bytes are left / not read).
void readCells(int x1, int y1, int x2, int y2, uint8_t* cells);
void writeCells(int x1, int y1, int x2, int y2, const uint8_t* cells);

// One cell, 0-based; outside the screen nothing happens and reading gives 0.
void putCell(int column, int row, uint8_t character, uint8_t attribute);
void setCellAttribute(int column, int row, uint8_t attribute);
uint8_t cellCharacter(int column, int row);
uint8_t cellAttribute(int column, int row);

// Blanks every cell in the current attribute and puts the cursor at the top-left corner.
void clearScreen();

// Teletype output into the same cells, in the current attribute: '\n' goes to the start of the
// next row, '\r' to the start of the row, '\b' one column back; a full row wraps and the
// screen scrolls up at the bottom.
void streamWrite(const char* text);
void streamPut(char character);

// Keyboard. keyWaiting never spins: with nothing waiting it shows the screen and sleeps until a
// key comes, or until the screen must be drawn again (false then), as the polling loops want.
// readKey waits for a key; an extended key arrives as 0 and then, on the next read, its scan code.
bool keyWaiting();
int readKey();

// Waits this many milliseconds, with the screen shown first.
void delayMs(int milliseconds);

// Shows the screen now (the terminal backend; the headless one has nothing to show).
void flushScreen();

}  // namespace platform
