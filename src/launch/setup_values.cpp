/*
 * Turns the current settings into the text values of the two configuration files, working on the
 * ConfigFile objects passed in. Modem and serial games use setDialValues, network games
 * setNetworkValues, and both fill the same section. setDosboxDialValues writes PHONENUMBER,
 * IRQNUMBER and UARTADDRESS again, so it must run after setDialValues for its values to stay.
 */
#include "launch/setup_values.h"

#include "common/text.h"
#include "launch/address.h"
#include "launch/dosbox_link.h"
#include "settings/settings.h"

#include <string>

namespace launch {

namespace {

using settings::slotOf;
using settings::value;

constexpr const char* CommitSection = "Commit";

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// "~" is the launcher's mark for its own default; the comparison is exact, case included.
const char* launcherDefault(const char* text) { return common::sameText(text, "Default") ? "~" : text; }

void setCommit(const char* key, const std::string& text, config::ConfigFile& commitData) {
    config::setConfigValue(CommitSection, key, text.c_str(), commitData);
}

}  // namespace

void setPlayerName(config::ConfigFile& gameConfig) {
    config::setConfigValue("Comm Setup", "PlayerName", quoted(slotOf(settings::PlayerNameSlot)).c_str(), gameConfig);
}

void setDialValues(config::ConfigFile& commitData, int16_t gameType) {
    setCommit("COMMTYPE", gameType == 7 ? "2" : "1", commitData);
    // The setting counts from 13: a stored 13 is written as 0, and 15 as 2.
    setCommit("CONNECTTYPE", std::to_string(value(settings::ConnectType) - 13), commitData);
    setCommit("INITSTRING", quoted(slotOf(settings::InitStringSlot)), commitData);
    setCommit("HANGUPSTRING", quoted(slotOf(settings::HangupStringSlot)), commitData);
    setCommit("COMPORT", launcherDefault(slotOf(settings::ComPortSlot)), commitData);
    setCommit("IRQNUMBER", launcherDefault(slotOf(settings::IrqSlot)), commitData);
    setCommit("UARTADDRESS", launcherDefault(slotOf(settings::UartSlot)), commitData);
    setCommit("PORTSPEED", slotOf(settings::PortSpeedSlot), commitData);
    setCommit("USETONE", std::to_string(value(settings::ToneDialing)), commitData);
    setCommit("PHONENUMBER", quoted(slotOf(settings::PhoneSlot)), commitData);
}

void setNetworkValues(config::ConfigFile& commitData) {
    // One larger than the limit given to copyText, which leaves room for the terminator.
    char socket[9];
    common::copyText(slotOf(settings::SocketSlot), socket, 8);
    // launcherDefault may hand back the local buffer itself; setCommit takes a std::string, so the
    // text is copied while the buffer still exists.
    setCommit("SOCKETNUMBER", launcherDefault(socket), commitData);
    setCommit("COMMTYPE", "3", commitData);
    setCommit("NUMPLAYERS", std::to_string(value(settings::NetPlayers)), commitData);
}

bool setDosboxDialValues(config::ConfigFile& commitData, int16_t gameType, int port) {
    NetAddress address;
    // The phone number is parsed only for a modem game. For other games, or when it is no address,
    // PHONENUMBER keeps what it held.
    if (gameType == 7 && parseAddress(slotOf(settings::PhoneSlot), ModemPort, address)) {
        // DOSBox's modem dials TCP port 23 unless the number names one.
        setCommit("PHONENUMBER", quoted(addressText(address)), commitData);
    }
    // False speaks only of the IRQ and UART settings: PHONENUMBER may already have been changed
    // above.
    if (!namesOtherResources(port, slotOf(settings::IrqSlot), slotOf(settings::UartSlot))) return false;
    ComResources standard = standardResources(port);
    setCommit("IRQNUMBER", std::to_string(standard.irq), commitData);
    setCommit("UARTADDRESS", standard.uart, commitData);
    return true;
}

}  // namespace launch
