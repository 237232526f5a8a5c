/*
 * Calls the communication setup actions directly, without a menu around them, and compares the
 * slots and values they leave behind. Keys, typed text and checks go into one queue before the
 * action is called, because the action returns only when its dialog has closed. Checks queued
 * between keys look at the screen while the field is open. Within a test, later blocks often
 * continue from the text stored by earlier ones, so their order matters. The last test goes
 * through the real menus to see an edited text in its row.
 */
#include "menu/comm_actions.h"

#include "menu/menu_testing.h"

#include "common/text.h"

#include <gtest/gtest.h>

namespace {

using namespace menu::testing;
using namespace settings;
using Keys = std::vector<int>;
using platform::headless::pushStep;
using platform::headless::pushText;

// The parentheses matter: they make count copies of Backspace, where braces would make a list of
// the two numbers.
Keys backspaces(int count) { return Keys(static_cast<std::size_t>(count), Backspace); }

class CommActions : public MenuFixture {
protected:
    // Returned as std::string so that EXPECT_EQ compares the characters and not two pointers.
    static std::string slot(SettingId id) { return slotOf(id); }
    // The edit line of a text field: row y1 + 3, from the centred start of the field.
    static std::string field(int column, int length) { return textAt(column, 12, length); }
};

// Follows one slot through its forms: typed digits gain the prefix, Escape writes the same text
// back, an emptied field becomes "Default", and too long an entry with other letters is cut to
// four valid digits.
TEST_F(CommActions, SocketNumberIsStoredWithItsPrefixAndShownWithout) {
    pushText("1a2B");
    pushKeyList({Enter});
    menu::changeSocketNumber();
    EXPECT_EQ(slot(SocketSlot), "0x1a2B");

    // Character 0xDB is the solid block drawn as the cursor, here straight after the last digit.
    // The prefix must not show.
    pushStep([] { EXPECT_EQ(field(38, 5), "1a2B\xdb"); });
    pushKeyList({Escape});
    menu::changeSocketNumber();
    EXPECT_EQ(slot(SocketSlot), "0x1a2B");

    pushKeyList(backspaces(4) + Keys{Enter});
    menu::changeSocketNumber();
    EXPECT_EQ(slot(SocketSlot), "Default");

    pushStep([] { EXPECT_EQ(field(38, 1), "\xdb"); });  // "Default" shows as an empty field
    pushText("12345zq");                                  // four digits at most, hexadecimal only
    pushKeyList({Enter});
    menu::changeSocketNumber();
    EXPECT_EQ(slot(SocketSlot), "0x1234");
}

TEST_F(CommActions, UartAddressIsStoredLikeTheSocketNumber) {
    pushText("3F8");
    pushKeyList({Enter});
    menu::changeUartAddress();
    EXPECT_EQ(slot(UartSlot), "0x3F8");
}

TEST_F(CommActions, AHexTextShorterThanItsPrefixGivesAnEmptyField) {
    // After the next line the slot holds '0', a terminator, and still "12" behind it. Reading
    // blindly from the third character would show "12", so the empty field proves that the end of
    // the text is respected.
    setSlotText(value(UartSlot), "0x12");
    slotOf(UartSlot)[1] = '\0';  // "0", with the rest of the old text behind its end
    pushStep([] { EXPECT_EQ(field(38, 2), "\xdb "); });
    pushKeyList({Escape});
    menu::changeUartAddress();
    EXPECT_EQ(slot(UartSlot), "Default");
}

// Runs both decimal fields at the edges of their ranges: 1 to 4 for the COM port and 1 to 15 for
// the IRQ. "07" shows that the text is stored as typed and not rewritten as a number.
TEST_F(CommActions, DecimalFieldsOpenAgainOnAValueOutsideTheirRange) {
    struct Case {
        int16_t (*action)();
        SettingId value;
        const char* typed;
        bool opensAgain;
        const char* stored;
    };
    const Case cases[] = {
        {menu::changeComPort, ComPortSlot, "0", true, "0"},   {menu::changeComPort, ComPortSlot, "5", true, "5"},
        {menu::changeComPort, ComPortSlot, "3", false, "3"},  {menu::changeComPort, ComPortSlot, "", false, "Default"},
        {menu::changeIrqNumber, IrqSlot, "16", true, "16"},   {menu::changeIrqNumber, IrqSlot, "0", true, "0"},
        {menu::changeIrqNumber, IrqSlot, "15", false, "15"},  {menu::changeIrqNumber, IrqSlot, "7", false, "7"},
        {menu::changeIrqNumber, IrqSlot, "07", false, "07"},  {menu::changeIrqNumber, IrqSlot, "", false, "Default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetUp();
        // Clears whatever the field was loaded with; a Backspace in an empty field does nothing,
        // so too many do no harm.
        pushKeyList(backspaces(8));
        pushText(c.typed);
        pushKeyList({Enter});
        // The references captured by the step stay valid, because the action that runs it is
        // called in this same pass of the loop.
        if (c.opensAgain) {
            // Open again showing the rejected text, which is already stored; Escape keeps it.
            pushStep([&] {
                EXPECT_EQ(slot(c.value), c.stored);
                EXPECT_TRUE(rowShows(12, std::string(c.typed) + "\xdb"));
            });
            pushKeyList({Escape});
        }
        EXPECT_EQ(c.action(), 0);
        EXPECT_EQ(slot(c.value), c.stored);
        // If a field that should open again had closed instead, its Escape would still be waiting
        // in the queue and be counted here.
        EXPECT_EQ(platform::headless::pendingKeys(), 0u);
    }
}

TEST_F(CommActions, PlainTextFieldsKeepTheirLimits) {
    // A name of 11 characters from the settings file shows whole and can only be shortened.
    common::copyText("ElevenChars", slotOf(PlayerNameSlot), 11);
    // The name already exceeds the ten characters that can be typed, so the "Z" that follows must
    // be refused without cutting the name.
    pushStep([] { EXPECT_TRUE(rowShows(12, "ElevenChars\xdb")); });
    pushText("Z");
    pushKeyList({Enter});
    menu::changePlayerName();
    EXPECT_EQ(slot(PlayerNameSlot), "ElevenChars");

    pushKeyList(backspaces(11));
    pushText("Duke \"the\" ~Nukem");  // quote and tilde are refused, ten characters taken
    pushKeyList({Enter});
    menu::changePlayerName();
    EXPECT_EQ(slot(PlayerNameSlot), "Duke the N");

    // The number is deleted and replaced, but Escape makes the field give back the loaded text, so
    // the slot keeps its default "911".
    pushKeyList(backspaces(3));
    pushText("555-0100");
    pushKeyList({Escape});
    menu::changePhoneNumber();
    EXPECT_EQ(slot(PhoneSlot), "911");

    // One Backspace removes the last character of the default string and leaves "AT", to which the
    // typed "&C1" is added.
    pushKeyList({Backspace});
    pushText("&C1");
    pushKeyList({Enter});
    menu::changeInitString();
    EXPECT_EQ(slot(InitStringSlot), "AT&C1");
}

// Enter stores and Escape keeps the earlier choice. The slider is also pushed past both ends:
// Right at the maximum stays at 8 and Left at the minimum stays at 2.
TEST_F(CommActions, ChoicesAndTheSlider) {
    pushKeyList({Down, Down, Down, Down, Enter});
    menu::changePortSpeed();
    EXPECT_EQ(slot(PortSpeedSlot), "57600");
    pushKeyList({Up, Escape});
    menu::changePortSpeed();
    EXPECT_EQ(slot(PortSpeedSlot), "57600");

    pushKeyList({Down, Enter});
    menu::chooseConnectionType();
    EXPECT_EQ(value(ConnectType), 14);
    pushKeyList({Down, Escape});
    menu::chooseConnectionType();
    EXPECT_EQ(value(ConnectType), 14);

    pushKeyList({End, Right, Enter});
    menu::changeNumberOfPlayers();
    EXPECT_EQ(value(NetPlayers), 8);
    pushKeyList({Home, Left, Enter});
    menu::changeNumberOfPlayers();
    EXPECT_EQ(value(NetPlayers), 2);
}

TEST_F(CommActions, ValueRowsOfTheSetupMenusShowTheEditedTexts) {
    // Game type, Network Game, then its socket number.
    pushKeyList(pick(3) + pick(3) + pick(1));
    pushText("BEEF");
    pushKeyList({Enter});
    // Runs after the field has closed and the menu has redrawn its value rows. The row shows the
    // slot as stored, so here the prefix is visible.
    pushStep([] { EXPECT_TRUE(rowShows(9, "Socket Number ( 0xBEEF )")); });
    runMainOn({});
}

}  // namespace
