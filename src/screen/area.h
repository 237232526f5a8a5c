#pragma once

#include <cstdint>
#include <vector>

// Saved screen rectangles, frames, the help line, centring and key polling: the toolkit every
// dialog and menu is drawn with. Coordinates are 0-based, rectangles inclusive.

namespace screen {

inline constexpr uint8_t AttrFrame = 0x1B;      // light cyan on blue
inline constexpr uint8_t AttrText = 0x1F;       // white on blue
inline constexpr uint8_t AttrSelected = 0xF1;   // blue on white
inline constexpr uint8_t AttrPrompt = 0x1A;     // light green on blue
inline constexpr uint8_t AttrGauge = 0x0B;      // light cyan on black
inline constexpr uint8_t AttrShadow = 0x08;     // dark grey on black
inline constexpr uint8_t AttrHelpLine = 0x70;   // black on light grey
inline constexpr uint8_t AttrErrorBox = 0x47;   // light grey on red
inline constexpr uint8_t AttrErrorText = 0x4F;  // white on red
inline constexpr uint8_t AttrNoticeBox = 0x2F;  // white on green
inline constexpr uint8_t AttrBackdrop = 0x80;   // black on dark grey
inline constexpr uint8_t AttrPlain = 0x07;      // light grey on black

// A saved rectangle of cells, two bytes a cell (character, attribute), row by row.
// An empty area (no cells) restores nothing.
struct SaveArea {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::vector<uint8_t> cells;
    bool empty() const { return cells.empty(); }
};

SaveArea saveArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Writes the area onto the rectangle, which has the area's size but may lie elsewhere; with
// release set the area's buffer is given back.
void restoreArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2, SaveArea& area, int release);

void drawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void drawErrorBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void drawNoticeBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void drawSeparator(int16_t x1, int16_t y, int16_t x2);
void drawDialogFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t headerLines);
void showHelpLine(const char* text);

int16_t textLength(const char* text);
int16_t centreColumn(int16_t x1, int16_t x2, int16_t length);
int16_t centreColumnNarrow(int16_t x1, int16_t x2, int16_t length);

// Writes text at 0-based (column, row) in attribute.
void writeAt(int16_t column, int16_t row, const char* text, uint8_t attribute);

// 0 when no key is waiting; else one key read: a character code, or an extended key's scan code.
int8_t pollKey();

// Key codes the screens act on (character and scan codes share one space).
inline constexpr int8_t KeyEnter = 13, KeyEscape = 27, KeySpace = 32, KeyHome = 71, KeyUp = 72,
                        KeyLeft = 75, KeyRight = 77, KeyEnd = 79, KeyDown = 80;

}  // namespace screen
