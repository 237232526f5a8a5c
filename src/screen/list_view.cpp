/*
 * Moves a highlight through a list that may be longer than its box. The highlighted entry is top +
 * cursor, where cursor is a screen row and top the entry on the first row. moveListHighlight turns
 * a key into a single step or a jump, which changes this pair and redraws what it affects.
 * makeListView draws nothing, so the caller paints the opening rows.
 */
#include "screen/list_view.h"

#include "common/text.h"
#include "screen/area.h"

namespace screen {

namespace {

// Moves the already drawn text columns of list rows one row up or down in one copy, instead
// of drawing every line again.
void moveBand(const ListView& v, int16_t fromTop, int16_t toTop) {
    const auto left = static_cast<int16_t>(v.x1 + 3), right = static_cast<int16_t>(v.x2 - 2);
    const auto height = static_cast<int16_t>(v.rows - 2);
    // Both end rows count, so adding rows - 2 covers rows - 1 lines. The band is saved whole
    // before it is written, as source and target overlap.
    SaveArea band = saveArea(left, fromTop, right, static_cast<int16_t>(fromTop + height));
    restoreArea(left, toTop, right, static_cast<int16_t>(toTop + height), band, 1);
}

void showHighlightMove(ListView& v, int16_t previous) {
    drawListScrollBar(v);
    drawListRow(v, previous, 0);
    drawListRow(v, v.cursor, 1);
}

void moveUp(ListView& v) {
    if (v.top + v.cursor == 0) return;
    // With 16 rows half is 8: from row 15 the highlight climbs to row 8, then the list scrolls
    // under it until top is 0, and then the highlight climbs on to row 0.
    if (v.cursor > v.half || v.top == 0) {
        int16_t previous = v.cursor--;
        showHighlightMove(v, previous);
        return;
    }
    // The highlight must come off before the copy, or the band would carry a second one along.
    drawListRow(v, v.cursor, 0);
    moveBand(v, static_cast<int16_t>(v.y1 + 3), static_cast<int16_t>(v.y1 + 4));
    --v.top;
    drawListRow(v, 0, 0);
    drawListRow(v, v.cursor, 1);
    drawListScrollBar(v);
}

void moveDown(ListView& v) {
    bool entriesBelow = v.top + v.visible != v.count;
    if (v.top + v.cursor >= v.count - 1) return;
    if (v.cursor < v.half || !entriesBelow) {
        int16_t previous = v.cursor++;
        showHighlightMove(v, previous);
        return;
    }
    drawListRow(v, v.cursor, 0);
    moveBand(v, static_cast<int16_t>(v.y1 + 4), static_cast<int16_t>(v.y1 + 3));
    ++v.top;
    // Scrolling happens with entries still below, so the box is full and its last row has an entry
    // to show.
    drawListRow(v, static_cast<int16_t>(v.rows - 1), 0);
    drawListRow(v, v.cursor, 1);
    drawListScrollBar(v);
}

}  // namespace

ListView makeListView(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char (*entries)[EntrySize],
                      int16_t count) {
    ListView v;
    v.x1 = x1;
    v.y1 = y1;
    v.x2 = x2;
    v.y2 = y2;
    v.entries = entries;
    v.count = count;
    v.rows = static_cast<int16_t>(y2 - y1 - 5);
    v.half = static_cast<int16_t>(v.rows / 2);
    v.visible = count < v.rows ? count : v.rows;
    return v;
}

void drawListRow(const ListView& v, int16_t row, int16_t highlighted) {
    // An entry is read no further than its 20 bytes, terminated or not.
    char text[EntrySize];
    common::copyText(v.entries[v.top + row], text, EntrySize - 1);
    drawListLine(static_cast<int16_t>(v.x1 + 3), static_cast<int16_t>(v.y1 + 3 + row), v.x2, text, highlighted);
}

void drawListRows(const ListView& v, int16_t highlightRow) {
    for (int16_t r = 0; r < v.visible; ++r) drawListRow(v, r, r == highlightRow ? 1 : 0);
}

void drawListScrollBar(const ListView& v) {
    drawScrollBar(static_cast<int16_t>(v.x2 - 1), static_cast<int16_t>(v.y1 + 3), static_cast<int16_t>(v.rows - 2),
                  v.count, static_cast<int16_t>(v.top + v.cursor));
}

bool moveListHighlight(ListView& v, int8_t key) {
    switch (key) {
    case KeyHome:
        v.top = 0;
        v.cursor = 0;
        drawListRows(v, 0);
        drawListScrollBar(v);
        return true;
    case KeyEnd:
        // For 256 entries in 16 rows this gives cursor 15 and top 240, together entry 255. A list
        // that fits keeps top at 0.
        v.cursor = static_cast<int16_t>(v.visible - 1);
        v.top = static_cast<int16_t>(v.count - v.visible);
        drawListRows(v, v.cursor);
        drawListScrollBar(v);
        return true;
    case KeyUp:
        moveUp(v);
        return true;
    case KeyDown:
        moveDown(v);
        return true;
    default:
        return false;
    }
}

}  // namespace screen
