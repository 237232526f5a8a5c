/*
 * Asks a two-line question over the current screen and waits until Enter or Escape settles it.
 * ConfirmBox keeps the answer in one bool, and drawAnswers paints both words and the help line
 * from it, so colours and help text change together. The covered area is put back once the loop
 * ends.
 */
#include "screen/area.h"
#include "screen/dialogs.h"

namespace screen {

namespace {

void drawAnswers(int16_t x1, int16_t y1, bool yes) {
    showHelpLine(yes ? "Save current setup and exit the kortune program"
                     : "Do not save current setup, but exit the kortune program");
    writeAt(static_cast<int16_t>(x1 + 8), static_cast<int16_t>(y1 + 3), "Yes", yes ? AttrSelected : AttrText);
    writeAt(static_cast<int16_t>(x1 + 8), static_cast<int16_t>(y1 + 4), "No", yes ? AttrText : AttrSelected);
}

}  // namespace

int16_t ConfirmBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* line1, const char* line2) {
    // The extra two columns and one row take in the frame's shadow. A help line outside this area
    // keeps its last text after the box closes.
    SaveArea under = saveArea(x1, y1, static_cast<int16_t>(x2 + 2), static_cast<int16_t>(y2 + 1));
    drawFrame(x1, y1, x2, y2);
    drawSeparator(x1, static_cast<int16_t>(y2 - 2), x2);
    writeAt(centreColumnNarrow(x1, x2, 10), static_cast<int16_t>(y2 - 1), "Esc Aborts", AttrFrame);
    writeAt(static_cast<int16_t>(x1 + 2), static_cast<int16_t>(y1 + 1), line1, AttrPrompt);
    writeAt(static_cast<int16_t>(x1 + 2), static_cast<int16_t>(y1 + 2), line2, AttrPrompt);

    bool yes = true;
    drawAnswers(x1, y1, yes);
    // -1 stands for still open, as the three results are 0, 1 and 2.
    int16_t result = -1;
    while (result < 0) {
        switch (pollKey()) {
        case KeyUp:
        case KeyDown:
            yes = !yes;
            drawAnswers(x1, y1, yes);
            break;
        case KeyEscape:
            result = 0;
            break;
        case KeyEnter:
            result = yes ? 2 : 1;
            break;
        default:
            break;
        }
    }
    restoreArea(x1, y1, static_cast<int16_t>(x2 + 2), static_cast<int16_t>(y2 + 1), under, 1);
    return result;
}

}  // namespace screen
