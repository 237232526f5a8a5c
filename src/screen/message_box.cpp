#include "platform/terminal/console.h"
#include "screen/area.h"
#include "screen/dialogs.h"

namespace screen {

namespace {

void showMessage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* text, bool error) {
    SaveArea under = saveArea(x1, y1, static_cast<int16_t>(x2 + 2), static_cast<int16_t>(y2 + 1));
    if (error) drawErrorBox(x1, y1, x2, y2);
    else drawNoticeBox(x1, y1, x2, y2);
    writeAt(centreColumnNarrow(x1, x2, textLength(text)), static_cast<int16_t>(y1 + 1), text,
            error ? AttrErrorText : AttrNoticeBox);
    writeAt(centreColumnNarrow(x1, x2, 30), static_cast<int16_t>(y2 - 1), "Smash the keyboard to continue",
            error ? AttrErrorBox : AttrNoticeBox);
    // One read only: an extended key leaves its scan code for whoever reads next, so an arrow
    // that closes the box also moves the menu beneath.
    platform::readKey();
    restoreArea(x1, y1, static_cast<int16_t>(x2 + 2), static_cast<int16_t>(y2 + 1), under, 1);
}

}  // namespace

void showError(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* text) {
    showMessage(x1, y1, x2, y2, text, true);
}

void showNotice(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* text) {
    showMessage(x1, y1, x2, y2, text, false);
}

void showFailure(const char* text) { showError(15, 10, 65, 14, text); }

}  // namespace screen
