/*
 * Lets the user reorder a short table by giving the highlighted entry a rank. The view points at
 * the caller's own table, so moveEntry changes it directly and the redraw in setRank shows the new
 * order at once. Keys go to moveListHighlight first, and what it does not take may be a digit or
 * Enter. Escape restores the screen but not the order.
 */
#include "screen/area.h"
#include "screen/dialogs.h"
#include "screen/list_view.h"

#include <cstring>

namespace screen {

namespace {

// Gives entry `from` rank d (place d - 1); the entries between shift one place to make room.
void moveEntry(char (*entries)[EntrySize], int from, int to) {
    // The copy is needed because the first shift overwrites entries[from]. At most one loop runs:
    // for from = 3 and to = 0 the second moves entries 2, 1 and 0 down one place, starting next to
    // the gap.
    char moving[EntrySize];
    std::memcpy(moving, entries[from], EntrySize);
    for (int k = from + 1; k <= to; ++k) std::memcpy(entries[k - 1], entries[k], EntrySize);
    for (int k = from - 1; k >= to; --k) std::memcpy(entries[k + 1], entries[k], EntrySize);
    std::memcpy(entries[to], moving, EntrySize);
}

void setRank(ListView& view, char (*entries)[EntrySize], int digit, int raise) {
    const int from = view.top + view.cursor, to = digit - 1;
    if (from == to) return;
    moveEntry(entries, from, to);
    drawListRows(view, -1);
    // With raise 0 the highlight stays on its row and so lands on another entry; with 1 it follows
    // the entry up.
    view.cursor = static_cast<int16_t>(view.cursor - raise);
    drawListRow(view, view.cursor, 1);
    drawListScrollBar(view);
}

}  // namespace

int16_t PriorityEditor(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* title,
                       char (*entries)[EntrySize], int16_t count, const char* status) {
    ListView view = makeListView(x1, y1, x2, y2, entries, count);
    SaveArea under = saveArea(x1, y1, static_cast<int16_t>(x2 + 2), static_cast<int16_t>(y2 + 1));
    drawDialogFrame(x1, y1, x2, y2, 0);
    writeAt(centreColumn(x1, x2, textLength(title)), static_cast<int16_t>(y1 + 1), title, AttrFrame);
    writeAt(centreColumn(x1, x2, textLength(status)), static_cast<int16_t>(y2 - 1), status, AttrFrame);
    const char* const labels[] = {"1", "2", "3", "4", "5"};
    for (int r = 0; r < 5; ++r) writeAt(static_cast<int16_t>(x1 + 1), static_cast<int16_t>(y1 + 3 + r), labels[r], AttrFrame);
    drawListRows(view, 0);
    drawListScrollBar(view);

    for (;;) {
        int8_t key = pollKey();
        if (key == KeyEscape) break;
        if (moveListHighlight(view, key)) continue;
        // The check against count keeps a digit from addressing a place behind the last entry.
        if (key >= '1' && key <= '5' && key - '0' <= count) {
            // The row number counts from 0, so used as a rank it means one place higher: row 3
            // holds rank 4 and asks for rank 3. Row 0 is excluded, as it would give place -1.
            setRank(view, entries, key - '0', 0);
        } else if (key == KeyEnter && view.cursor >= 1 && view.cursor <= 5) {
            // Enter raises the entry one place and the highlight goes up with it.
            setRank(view, entries, view.cursor, 1);
        }
    }
    restoreArea(x1, y1, static_cast<int16_t>(x2 + 2), static_cast<int16_t>(y2 + 1), under, 1);
    return -1;
}

}  // namespace screen
