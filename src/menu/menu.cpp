/*
 * Draws a menu box and runs it until it is left. runMenu saves the screen under the box, draws the
 * menu and then handles one key at a time: arrows move the highlight, toggles flip their settings
 * value, and Enter calls an item's action. The action's result decides what follows: 0 keeps the
 * menu open, -1 leaves at once without restoring the screen, and other values close it normally.
 * Items and value rows read theSettings whenever they are drawn, so a redraw is enough to show a
 * change.
 */
#include "menu/menu.h"

#include "platform/terminal/console.h"
#include "screen/area.h"
#include "settings/settings.h"

#include <cstdio>

namespace menu {

// 30 characters wide, counting each arrow and line character as one; drawMenu centres it with that
// number, so the two must change together.
const char MenuKeyHint[] = "Esc Exits \x18\x19 Move  \x11\xc4\xd9 Selects";

namespace {

// Both ends are included; nothing is drawn when `to` lies left of `from`, which happens when a
// text fills its row.
void blankCells(int from, int to, int16_t row) {
    for (int column = from; column <= to; ++column) platform::putCell(column, row, ' ', screen::AttrPrompt);
}

// The previous row is drawn first so that the highlight wins when both are the same row, as when a
// toggle is flipped before the selection has moved.
void moveHighlight(const Menu& menu, int16_t previous, int16_t selected) {
    int16_t first = firstItemRow(menu);
    drawMenuItem(menu.x1, static_cast<int16_t>(first + previous), menu.items[previous], false);
    drawMenuItem(menu.x1, static_cast<int16_t>(first + selected), menu.items[selected], true);
    screen::showHelpLine(menu.items[selected].help);
}

// A long text (a modem string of 52 characters) would run over the frame: it is cut where the
// row's clearing ends, `last` the last column it may use.
void cutAt(char* shown, int from, int last) {
    // Both columns count, so from 30 to 40 there is room for 11 characters. When the label already
    // reaches past the limit the room is set to 0 and the text becomes empty.
    int room = last - from + 1;
    if (room < 0) room = 0;
    if (screen::textLength(shown) > room) shown[room] = '\0';
}

// Nonzero values count as on and become 0, so the result is 0 or 1 whatever was stored before.
void flipToggle(const MenuItem& item) {
    int16_t& value = settings::theSettings.values[item.valueIndex];
    value = value == 0 ? 1 : 0;
}

}  // namespace

// Value rows start at y1 + 3 and one row is left between them and the items. With y1 = 5 and two
// value rows, those take rows 8 and 9, row 10 separates, and the items start at 11.
int16_t firstItemRow(const Menu& menu) {
    return static_cast<int16_t>(menu.valueRowCount > 0 ? menu.y1 + 4 + menu.valueRowCount : menu.y1 + 3);
}

void drawMenuItem(int16_t x1, int16_t row, const MenuItem& item, bool highlighted) {
    int16_t column = static_cast<int16_t>(x1 + 2);
    if (item.kind != ActionItem) {
        // 88 is 'X'; a value of 0 leaves character 0, an empty cell.
        auto mark = static_cast<uint8_t>(88 * settings::theSettings.values[item.valueIndex]);
        screen::writeAt(column, row, "[", screen::AttrText);
        platform::putCell(column + 1, row, mark, screen::AttrText);
        screen::writeAt(static_cast<int16_t>(column + 2), row, "] ", screen::AttrText);
        // The box "[X] " takes four columns, so a toggle's label starts four columns further right
        // than an action's. The highlight covers the label alone.
        column = static_cast<int16_t>(column + 4);
    }
    screen::writeAt(column, row, item.label, highlighted ? screen::AttrSelected : screen::AttrText);
}

void drawValueRow(int16_t column, int16_t row, int16_t right, const ValueRow& valueRow) {
    screen::writeAt(column, row, valueRow.label, screen::AttrPrompt);
    int labelEnd = column + screen::textLength(valueRow.label);
    // The brackets and spaces around a slot text take six characters, so a full slot still fits.
    char shown[settings::TextSlotBufferSize + 8];
    if (valueRow.textForm == NumberForm) {
        std::snprintf(shown, sizeof shown, " [ %d ] ", settings::theSettings.values[valueRow.valueIndex]);
        cutAt(shown, labelEnd, right - 1);
        screen::writeAt(static_cast<int16_t>(labelEnd), row, shown, screen::AttrPrompt);
        // Clears what a longer number left behind: after 300 has become 5, the old digits would
        // otherwise stay on screen.
        blankCells(labelEnd + screen::textLength(shown), right - 1, row);
    } else {
        // For a text row the settings value is the number of a slot, and slotOf finds the text.
        const char* text = settings::slotOf(static_cast<settings::SettingId>(valueRow.valueIndex));
        std::snprintf(shown, sizeof shown, " ( %s ) ", text);
        cutAt(shown, labelEnd, right - 3);
        screen::writeAt(static_cast<int16_t>(labelEnd), row, shown, screen::AttrPrompt);
        // The count leaves the two columns left of the frame as they were.
        int shownEnd = labelEnd + screen::textLength(shown);
        // With right = 60 and a text ending before column 50, this clears the 8 cells 50 to 57. A
        // text cut to the full width gives a count of 0 and clears nothing.
        int count = right - (shownEnd + 2);
        blankCells(shownEnd, shownEnd + count - 1, row);
    }
}

// The frame is needed only when the menu opens. After an action the rest is drawn again without
// it, value rows included, because the action may have changed what they show.
void drawMenu(const Menu& menu, int16_t selected, bool framed) {
    screen::showHelpLine(menu.items[selected].help);
    if (framed) screen::drawDialogFrame(menu.x1, menu.y1, menu.x2, menu.y2, menu.valueRowCount);
    screen::writeAt(screen::centreColumn(menu.x1, menu.x2, screen::textLength(menu.title)),
                    static_cast<int16_t>(menu.y1 + 1), menu.title, screen::AttrFrame);
    screen::writeAt(screen::centreColumn(menu.x1, menu.x2, 30), static_cast<int16_t>(menu.y2 - 1), MenuKeyHint,
                    screen::AttrFrame);
    int16_t first = firstItemRow(menu);
    for (int16_t i = 0; i < menu.itemCount; ++i) {
        drawMenuItem(menu.x1, static_cast<int16_t>(first + i), menu.items[i], i == selected);
    }
    for (int16_t j = 0; j < menu.valueRowCount; ++j) {
        drawValueRow(static_cast<int16_t>(menu.x1 + 2), static_cast<int16_t>(menu.y1 + 3 + j), menu.x2,
                     menu.valueRows[j]);
    }
}

// Returns -1 when an action did, so that the menus further out can leave in the same way, and 0
// for an ordinary close. The selection is remembered in the menu for the next time it opens, but
// not on the -1 path.
int16_t runMenu(Menu& menu) {
    // The saved area reaches two columns and one row beyond the box. Saving and restoring must use
    // the same corners.
    const auto right = static_cast<int16_t>(menu.x2 + 2);
    const auto bottom = static_cast<int16_t>(menu.y2 + 1);
    screen::SaveArea under = screen::saveArea(menu.x1, menu.y1, right, bottom);
    int16_t selected = menu.selection;
    int16_t previous = 0;
    drawMenu(menu, selected, true);

    for (bool open = true; open;) {
        const MenuItem& item = menu.items[selected];
        switch (screen::pollKey()) {
        case screen::KeyEnter:
            // Enter flips items of both toggle-like kinds and never calls an action for them;
            // Space below works on ToggleItem alone.
            if (item.kind != ActionItem) {
                flipToggle(item);
                moveHighlight(menu, previous, selected);
                break;
            }
            if (int16_t result = item.action(); result == -1) {
                // The game has run: what lay under the menu is stale, so it is dropped unshown.
                return -1;
            } else {
                // Drawn before the result is examined, so new values show even if the menu then
                // closes.
                drawMenu(menu, selected, false);
                if (result != 0) open = false;
            }
            break;
        case screen::KeyEscape:
            open = false;
            break;
        case screen::KeySpace:
            if (item.kind == ToggleItem) {
                flipToggle(item);
                moveHighlight(menu, previous, selected);
            }
            break;
        case screen::KeyUp:
            previous = selected;
            // The highlight wraps round: in a menu of four items, Up from item 0 goes to item 3,
            // and Down from item 3 goes back to item 0.
            selected = static_cast<int16_t>(selected == 0 ? menu.itemCount - 1 : selected - 1);
            moveHighlight(menu, previous, selected);
            break;
        case screen::KeyDown:
            previous = selected;
            selected = static_cast<int16_t>(selected + 1 == menu.itemCount ? 0 : selected + 1);
            moveHighlight(menu, previous, selected);
            break;
        default:
            break;
        }
    }
    screen::restoreArea(menu.x1, menu.y1, right, bottom, under, 1);
    menu.selection = selected;
    return 0;
}

}  // namespace menu
