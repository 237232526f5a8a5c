/*
 * Runs a box in which the arrow keys move a number between two ends, and returns the number
 * chosen. SliderDialog saves the screen beneath, draws the box, then loops on pollKey and redraws
 * the bar after each move; it puts the saved area back before it returns. The value lives in that
 * loop alone, so Escape only has to set it back to the initial one.
 */
#include "platform/terminal/console.h"
#include "screen/area.h"
#include "screen/dialogs.h"

#include <cstdio>

namespace screen {

namespace {

const char SliderStatus[] = "\x1b\x1a Move Slider  Enter Accepts  Escape Aborts";

// The bar takes width + 2 cells from x, and the number follows it. maximum must differ from
// minimum, as their difference is the divisor. With width 40, the value 50 in 0 to 100 puts the
// marker in cell (40 * 50 - 1) / 100 = 19; the - 1 keeps the maximum in cell 39, the last one,
// instead of 40.
void drawBar(int16_t x, int16_t y, int16_t width, int16_t value, int16_t minimum, int16_t maximum) {
    // A range of one gives -1 at the minimum: then no cell carries the marker.
    int32_t marker = (int32_t{width} * (int32_t{value} - minimum) - 1) / (int32_t{maximum} - minimum);
    platform::setAttribute(AttrGauge);
    platform::putCell(x, y, 17, AttrGauge);
    for (int i = 0; i < width; ++i) platform::putCell(x + 1 + i, y, i == marker ? 219 : 176, AttrGauge);
    platform::putCell(x + width + 1, y, 16, AttrGauge);
    char number[16];
    // The two blanks at the end wipe what a number up to two characters longer left: " (0)  "
    // covers " (100)".
    std::snprintf(number, sizeof number, " (%d)  ", value);
    writeAt(static_cast<int16_t>(x + width + 2), y, number, AttrFrame);
}

}  // namespace

int16_t SliderDialog(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width, const char* title,
                     int16_t initial, int16_t minimum, int16_t maximum, int16_t step) {
    int16_t value = initial;
    // Two columns and one row more than the box, to take in its shadow.
    SaveArea under = saveArea(x1, y1, static_cast<int16_t>(x2 + 2), static_cast<int16_t>(y2 + 1));
    drawFrame(x1, y1, x2, y2);
    drawSeparator(x1, static_cast<int16_t>(y1 + 2), x2);
    drawSeparator(x1, static_cast<int16_t>(y1 + 4), x2);
    writeAt(centreColumn(x1, x2, textLength(title)), static_cast<int16_t>(y1 + 1), title, AttrText);
    writeAt(centreColumn(x1, x2, 44), static_cast<int16_t>(y2 - 1), SliderStatus, AttrText);
    const auto barX = static_cast<int16_t>(x1 + 1), barY = static_cast<int16_t>(y1 + 3);
    drawBar(barX, barY, width, value, minimum, maximum);
    showHelpLine("Use the arrow keys, home and end to adjust the value");

    bool done = false;
    while (!done) {
        // Sums in 32 bits so that a step past the end of the 16-bit range still clamps.
        int32_t moved = value;
        switch (pollKey()) {
        case KeyEnter:
            done = true;
            // Goes to the loop test, which ends the loop without another redraw.
            continue;
        case KeyEscape:
            value = initial;
            done = true;
            continue;
        case KeyHome:
            moved = minimum;
            break;
        case KeyEnd:
            moved = maximum;
            break;
        case KeyLeft:
            moved = int32_t{value} - step;
            if (moved < minimum) moved = minimum;
            break;
        case KeyRight:
            moved = int32_t{value} + step;
            if (moved > maximum) moved = maximum;
            break;
        default:
            continue;
        }
        value = static_cast<int16_t>(moved);
        drawBar(barX, barY, width, value, minimum, maximum);
    }
    restoreArea(x1, y1, static_cast<int16_t>(x2 + 2), static_cast<int16_t>(y2 + 1), under, 1);
    return value;
}

}  // namespace screen
