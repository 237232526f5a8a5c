/*
 * Edits the modem, serial and network setup through text fields, choice lists and a slider. A text
 * action copies its slot into a local buffer, lets the field edit the copy and writes the buffer
 * back, translating between the stored form and the form shown. The lists write only when an entry
 * was picked. The actions return 0, which tells the calling menu to redraw itself and stay open.
 */
#include "menu/comm_actions.h"

#include "common/text.h"
#include "screen/dialogs.h"

#include <algorithm>
#include <cstring>

namespace menu {

using namespace settings;

// The order counts: chooseConnectionType adds the index to FirstConnectionSlot, so these three
// entries stand for the values 13, 14 and 15.
const char ConnectionTypeNames[3][EntrySize] = {"Dialing Mode", "Answering Mode", "Already Connected"};
// Must stay in step with Speeds in changePortSpeed, which holds the text stored for the entry at
// the same index.
const char PortSpeedNames[5][EntrySize] = {"9600 BAUD", "14400 BAUD", "19200 BAUD", "38400 BAUD", "57600 BAUD"};

namespace {

const char FieldStatus[] = "Escape to Abort  Enter to End";
const char DefaultText[] = "Default";
// Seven letters of "Default" and the terminator. Decimal entries and port speeds are stored with
// the same length, and being shorter they fit.
constexpr int StoredDefaultLength = 8;
// Four digits and the terminator, the same as the width of the two hexadecimal fields.
constexpr int HexDigitsLength = 5;
constexpr int DecimalLoadLength = 20;
// The connection type values are the numbers of the slots holding their names.
constexpr int16_t FirstConnectionSlot = 13;

// A text field's box, title and limits, with the settings value that names the slot being edited.
// The width includes the terminator: a width of 5 takes four characters.
struct Field {
    int16_t x1, y1, x2, y2;
    const char* title;
    int16_t width;
    const char* allowed;
    SettingId value;
};

// Room for the longest slot text, the modem strings.
using EditBuffer = char[TextSlotBufferSize];

int16_t editField(const Field& f, char* buffer) {
    return screen::TextField(f.x1, f.y1, f.x2, f.y2, f.title, buffer, f.width, f.allowed, FieldStatus);
}

// Whatever the field ended with, the buffer goes back: Escape left it as loaded.
int16_t editPlainText(const Field& f, int n) {
    char* slot = slotOf(f.value);
    // The field works on a copy, so the slot does not change while the user is typing.
    EditBuffer buffer;
    common::copyText(slot, buffer, n);
    editField(f, buffer);
    common::copyText(buffer, slot, n);
    return 0;
}

// Stores the number with a "0x" prefix but edits it without: "0x1a2B" shows as "1a2B" and gets the
// prefix back afterwards. "Default" shows as an empty field, and a field left empty is stored as
// "Default". This holds after Escape too, since the buffer is written back either way.
int16_t editHexText(const Field& f) {
    char* slot = slotOf(f.value);
    EditBuffer buffer;
    if (common::sameText(slot, DefaultText) == 1) {
        buffer[0] = '\0';
    } else {
        // The first two characters are taken for the "0x" prefix; a text shorter than that
        // gives an empty field rather than whatever lies past its end.
        std::size_t skip = std::min<std::size_t>(2, std::strlen(slot));
        common::copyText(slot + skip, buffer, HexDigitsLength);
    }
    editField(f, buffer);
    if (buffer[0] == '\0') {
        common::copyText(DefaultText, slot, StoredDefaultLength);
    } else {
        // The digits go behind the place of the prefix, which is then written anew because the
        // slot may have held "Default", whose first two letters would otherwise stay in front of
        // the number.
        common::copyText(buffer, slot + 2, HexDigitsLength);
        slot[0] = '0';
        slot[1] = 'x';
    }
    return 0;
}

// Opens the field again on an entry outside the range; the rejected text is already stored.
int16_t editDecimalText(const Field& f, bool (*accepted)(const char*)) {
    char* slot = slotOf(f.value);
    // Each pass loads the slot again, so a refused entry comes back into the field for correction.
    for (;;) {
        EditBuffer buffer;
        if (common::sameText(slot, DefaultText) == 1) buffer[0] = '\0';
        else common::copyText(slot, buffer, DecimalLoadLength);
        int16_t result = editField(f, buffer);
        common::copyText(buffer[0] == '\0' ? DefaultText : buffer, slot, StoredDefaultLength);
        // Ends on Escape (a nonzero result), on an empty field or on an accepted number. COM port
        // "5" with Enter is stored and opens the field again; Escape then leaves "5" in the slot.
        if (result != 0 || buffer[0] == '\0' || accepted(buffer)) return 0;
    }
}

// One character is enough to judge a typed entry, because the COM port field has a width of 2 and
// so takes a single digit.
bool comPortAccepted(const char* text) { return text[0] >= '1' && text[0] <= '4'; }

// Compares the number and not the text, so "07" passes as 7 while "0" and "16" are refused.
bool irqAccepted(const char* text) {
    auto number = static_cast<int16_t>(screen::textToNumber(text));
    return number >= 1 && number <= 15;
}

constexpr Field PlayerNameField{25, 9, 55, 15, "Enter Player Name", 11, screen::TextChars, PlayerNameSlot};
constexpr Field PhoneField{25, 9, 55, 15, "Enter Phone Number", 21, screen::TextChars, PhoneSlot};
constexpr Field InitStringField{10, 9, 70, 15, "Change Init String", 51, screen::TextChars, InitStringSlot};
constexpr Field HangupStringField{10, 9, 70, 15, "Change Hangup String", 51, screen::TextChars, HangupStringSlot};
constexpr Field SocketField{20, 9, 60, 15, "Enter Socket Number (hexadecimal)", 5, screen::HexChars, SocketSlot};
constexpr Field UartField{14, 9, 66, 15, "Enter a value to change UART address in hexadecimal", 5, screen::HexChars,
                          UartSlot};
constexpr Field ComPortField{17, 9, 63, 15, "Enter a value to change COM Port in decimal", 2, screen::DigitChars,
                             ComPortSlot};
constexpr Field IrqField{16, 9, 64, 15, "Enter a value to change IRQ number in decimal", 3, screen::DigitChars,
                         IrqSlot};

}  // namespace

int16_t changePlayerName() { return editPlainText(PlayerNameField, 11); }
int16_t changePhoneNumber() { return editPlainText(PhoneField, 20); }
int16_t changeInitString() { return editPlainText(InitStringField, 51); }
int16_t changeHangupString() { return editPlainText(HangupStringField, 51); }
int16_t changeSocketNumber() { return editHexText(SocketField); }
int16_t changeUartAddress() { return editHexText(UartField); }
int16_t changeComPort() { return editDecimalText(ComPortField, comPortAccepted); }
int16_t changeIrqNumber() { return editDecimalText(IrqField, irqAccepted); }

// The second entry has index 1 and stores 13 + 1 = 14. An index of -1 means that the list was left
// without a choice, and the old value stays.
int16_t chooseConnectionType() {
    int16_t index = screen::ChoiceList(24, 8, 56, 16, "Connection Type", ConnectionTypeNames, 3);
    if (index != -1) value(ConnectType) = static_cast<int16_t>(FirstConnectionSlot + index);
    return 0;
}

int16_t changePortSpeed() {
    // The bare numbers for the slot, without the "BAUD" that the list shows, in the order of
    // PortSpeedNames.
    static const char* const Speeds[] = {"9600", "14400", "19200", "38400", "57600"};
    int16_t index = screen::ChoiceList(24, 7, 56, 17, "Change Port Speed", PortSpeedNames, 5);
    if (index != -1) common::copyText(Speeds[index], slotOf(PortSpeedSlot), StoredDefaultLength);
    return 0;
}

int16_t changeNumberOfPlayers() {
    int16_t& players = value(NetPlayers);
    // The dialog's result is stored whichever key ended it; the slider runs from 2 to 8 in steps
    // of 1.
    players = screen::SliderDialog(15, 10, 65, 16, 40, "Set Number Of Players", players, 2, 8, 1);
    return 0;
}

}  // namespace menu
