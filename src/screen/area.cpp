#include "screen/area.h"

#include "platform/terminal/console.h"

#include <cstring>
#include <new>

namespace screen {

namespace {

int32_t cellCount(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (x2 < x1 || y2 < y1) return 0;
    return (int32_t{x2} - x1 + 1) * (int32_t{y2} - y1 + 1);
}

// The box shape shared by the blue frame and the two message-box colours.
void drawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t attribute) {
    platform::setAttribute(attribute);
    platform::putCell(x1, y1, 218, attribute);
    platform::putCell(x2, y1, 191, attribute);
    platform::putCell(x1, y2, 192, attribute);
    platform::putCell(x2, y2, 217, attribute);
    for (int x = x1 + 1; x <= x2 - 1; ++x) {
        platform::putCell(x, y1, 196, attribute);
        platform::putCell(x, y2, 196, attribute);
    }
    for (int x = x1 + 2; x <= x2 + 1; ++x) platform::setCellAttribute(x, y2 + 1, AttrShadow);
    for (int y = y1 + 1; y <= y2 - 1; ++y) {
        platform::putCell(x1, y, 179, attribute);
        platform::putCell(x2, y, 179, attribute);
        platform::setCellAttribute(x2 + 1, y, AttrShadow);
        platform::setCellAttribute(x2 + 2, y, AttrShadow);
    }
    platform::setCellAttribute(x2 + 1, y2, AttrShadow);
    platform::setCellAttribute(x2 + 2, y2, AttrShadow);
    platform::setCellAttribute(x2 + 1, y2 + 1, AttrShadow);
    platform::setCellAttribute(x2 + 2, y2 + 1, AttrShadow);
    for (int y = y1 + 1; y <= y2 - 1; ++y) {
        for (int x = x1 + 1; x <= x2 - 1; ++x) platform::putCell(x, y, ' ', attribute);
    }
}

}  // namespace

SaveArea saveArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    SaveArea area;
    area.x1 = x1;
    area.y1 = y1;
    area.x2 = x2;
    area.y2 = y2;
    int32_t cells = cellCount(x1, y1, x2, y2);
    if (cells == 0) return area;
    // Out of memory leaves the area empty: the dialog still works, it just cannot put back
    // what lay under it.
    try {
        area.cells.resize(static_cast<std::size_t>(cells) * 2);
    } catch (const std::bad_alloc&) {
        return area;
    }
    // Cells off the screen are not read; their bytes stay zero so the buffer keeps its layout.
    platform::readCells(x1, y1, x2, y2, area.cells.data());
    return area;
}

void restoreArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2, SaveArea& area, int release) {
    // A target of another size would read past the buffer: write nothing then.
    if (!area.empty() && static_cast<std::size_t>(cellCount(x1, y1, x2, y2)) * 2 == area.cells.size()) {
        platform::writeCells(x1, y1, x2, y2, area.cells.data());
    }
    if (release != 0) std::vector<uint8_t>().swap(area.cells);
}

void drawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { drawBox(x1, y1, x2, y2, AttrFrame); }

void drawErrorBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { drawBox(x1, y1, x2, y2, AttrErrorBox); }

void drawNoticeBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { drawBox(x1, y1, x2, y2, AttrNoticeBox); }

void drawSeparator(int16_t x1, int16_t y, int16_t x2) {
    uint8_t attribute = platform::currentAttribute();
    platform::putCell(x1, y, 195, attribute);
    platform::putCell(x2, y, 180, attribute);
    for (int x = x1 + 1; x <= x2 - 1; ++x) platform::putCell(x, y, 196, attribute);
}

void drawDialogFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t headerLines) {
    drawFrame(x1, y1, x2, y2);
    drawSeparator(x1, static_cast<int16_t>(y1 + 2), x2);
    drawSeparator(x1, static_cast<int16_t>(y2 - 2), x2);
    if (headerLines != 0) drawSeparator(x1, static_cast<int16_t>(y1 + headerLines + 3), x2);
}

void showHelpLine(const char* text) {
    // 79 blanks: the bottom-right cell is never written.
    for (int x = 0; x < platform::ScreenColumns - 1; ++x) platform::putCell(x, 24, ' ', AttrHelpLine);
    writeAt(static_cast<int16_t>(40 - textLength(text) / 2), 24, text, AttrHelpLine);
}

int16_t textLength(const char* text) { return static_cast<int16_t>(std::strlen(text)); }

int16_t centreColumn(int16_t x1, int16_t x2, int16_t length) {
    return static_cast<int16_t>(x1 + (x2 - x1 + 1) / 2 - length / 2);
}

int16_t centreColumnNarrow(int16_t x1, int16_t x2, int16_t length) {
    return static_cast<int16_t>(x1 + (x2 - x1) / 2 - length / 2);
}

// Cell by cell rather than through the cursor: a text running off the right edge is cut there
// instead of wrapping onto the next row.
void writeAt(int16_t column, int16_t row, const char* text, uint8_t attribute) {
    platform::setAttribute(attribute);
    for (int x = column; *text != '\0'; ++text, ++x) {
        platform::putCell(x, row, static_cast<uint8_t>(*text), attribute);
    }
}

int8_t pollKey() {
    if (!platform::keyWaiting()) return 0;
    int code = platform::readKey();
    if (code == 0) code = platform::readKey();
    return static_cast<int8_t>(code);
}

}  // namespace screen
