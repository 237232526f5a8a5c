#pragma once

#include "screen/dialogs.h"

#include <cstdint>

// The list body shared by the choice list and the priority editor: rows of entries under a
// highlight, a scroll bar, and the Up, Down, Home and End moves.

namespace screen {

struct ListView {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const char (*entries)[EntrySize] = nullptr;
    int16_t count = 0;
    int16_t rows = 0;     // list rows in the box
    int16_t half = 0;     // the row the highlight stops on while the list scrolls
    int16_t visible = 0;  // rows that hold an entry
    int16_t top = 0;      // entry on the first row
    int16_t cursor = 0;   // row of the highlight
};

ListView makeListView(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char (*entries)[EntrySize],
                      int16_t count);

// Draws entry top + row on that list row.
void drawListRow(const ListView& view, int16_t row, int16_t highlighted);
// The visible entries, with the highlight on row highlightRow (-1 for none).
void drawListRows(const ListView& view, int16_t highlightRow);
// The scroll bar at the highlighted entry.
void drawListScrollBar(const ListView& view);

// Acts on Up, Down, Home and End; false for any other key.
bool moveListHighlight(ListView& view, int8_t key);

}  // namespace screen
