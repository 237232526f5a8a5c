#pragma once

#include <cstdint>

// The modal dialogs. Each saves (x1, y1, x2 + 2, y2 + 1) before it draws and puts it back when
// it closes. Entry tables are 20-byte entries, each a zero-terminated text of at most 19 characters.

namespace screen {

inline constexpr int EntrySize = 20;

// Message boxes; they return after one keyboard read.
void showError(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* text);
void showNotice(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* text);
// The error box at (15, 10, 65, 14), where the program shows its failures.
void showFailure(const char* text);

// 2 Yes, 1 No, 0 Escape.
int16_t ConfirmBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* line1, const char* line2);

// The chosen value, or initial after Escape.
int16_t SliderDialog(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width, const char* title,
                     int16_t initial, int16_t minimum, int16_t maximum, int16_t step);

// The index picked, or -1 after Escape.
int16_t ChoiceList(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* title,
                   const char (*entries)[EntrySize], int16_t count);
void drawListLine(int16_t x, int16_t y, int16_t right, const char* text, int16_t highlighted);
void drawScrollBar(int16_t x, int16_t y, int16_t cells, int16_t total, int16_t position);

// Allowed character sets of the text field.
extern const char TextChars[];
extern const char HexChars[];
extern const char DigitChars[];

// 0 accepted (text holds the edit), 1 aborted (text unchanged).
int16_t TextField(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* title, char* text,
                  int16_t width, const char* allowed, const char* status);
int32_t textToNumber(const char* text);

// Reorders entries in place; left only with Escape, always -1.
int16_t PriorityEditor(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* title,
                       char (*entries)[EntrySize], int16_t count, const char* status);

// The map files of the current directory.
inline constexpr int UserMapCapacity = 256;
using UserMapList = char[UserMapCapacity][EntrySize];
int16_t listMapFiles(char (*entries)[EntrySize], int16_t capacity);
// The index of the chosen file in list, or -1 (no map file, or Escape).
int16_t MapPicker(UserMapList& list);

}  // namespace screen
