/*
 * Shows a framed list and waits until the user picks an entry or leaves. ChoiceList keeps the
 * position in a ListView, lets moveListHighlight act on movement keys and handles Enter and Escape
 * itself. The screen under the box is saved before the first draw and put back at the end.
 */
#include "platform/terminal/console.h"
#include "screen/area.h"
#include "screen/dialogs.h"
#include "screen/list_view.h"

namespace screen {

namespace {
// 30 characters, the length ChoiceList passes to centreColumn; a change to the text must change
// that number too.
const char ListStatus[] = "Esc Exits \x18\x19 Move  \x11\xc4\xd9 Selects";
}  // namespace

// Blanks run through column right - 2, wiping a longer text drawn there before; only the text
// itself takes the highlight.
void drawListLine(int16_t x, int16_t y, int16_t right, const char* text, int16_t highlighted) {
    const int16_t length = textLength(text);
    writeAt(x, y, text, highlighted != 0 ? AttrSelected : AttrText);
    platform::setAttribute(AttrText);
    for (int column = x + length; column < right - 1; ++column) platform::putCell(column, y, ' ', AttrText);
}

void drawScrollBar(int16_t x, int16_t y, int16_t cells, int16_t total, int16_t position) {
    // One entry gives -1: no cell shows the thumb.
    int32_t thumb = (int32_t{cells} * position - 1) / total;
    platform::setAttribute(AttrGauge);
    platform::putCell(x, y, 30, AttrGauge);
    for (int i = 0; i < cells; ++i) platform::putCell(x, y + 1 + i, i == thumb ? 219 : 176, AttrGauge);
    platform::putCell(x, y + cells + 1, 31, AttrGauge);
}

int16_t ChoiceList(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* title,
                   const char (*entries)[EntrySize], int16_t count) {
    ListView view = makeListView(x1, y1, x2, y2, entries, count);
    // Two more columns and one more row take in the shadow. The restore must name the same size,
    // or restoreArea writes nothing.
    SaveArea under = saveArea(x1, y1, static_cast<int16_t>(x2 + 2), static_cast<int16_t>(y2 + 1));
    drawDialogFrame(x1, y1, x2, y2, 0);
    writeAt(centreColumn(x1, x2, textLength(title)), static_cast<int16_t>(y1 + 1), title, AttrFrame);
    writeAt(centreColumn(x1, x2, 30), static_cast<int16_t>(y2 - 1), ListStatus, AttrFrame);
    drawListRows(view, 0);
    drawListScrollBar(view);

    int16_t result = 0;
    for (bool done = false; !done;) {
        int8_t key = pollKey();
        if (moveListHighlight(view, key)) continue;
        if (key == KeyEnter) {
            // The entry's index: the first visible entry plus the highlighted row.
            result = static_cast<int16_t>(view.top + view.cursor);
            done = true;
        } else if (key == KeyEscape) {
            result = -1;
            done = true;
        }
    }
    restoreArea(x1, y1, static_cast<int16_t>(x2 + 2), static_cast<int16_t>(y2 + 1), under, 1);
    return result;
}

}  // namespace screen
