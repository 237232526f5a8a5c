/*
 * Turns the game type, connection type, COM port and phone number into the settings DOSBox needs,
 * and compares the player's IRQ and UART with what DOSBox emulates. The port is settled first by
 * comPortNumber, as the serial settings and the standard resources both depend on it. Nothing is
 * kept between calls.
 */
#include "launch/dosbox_link.h"

#include "common/text.h"
#include "launch/address.h"

#include <cstdlib>
#include <cstring>

namespace launch {

namespace {

constexpr int16_t Modem = 7, Serial = 8, Network = 9;
constexpr int16_t Dialing = 13, Answering = 14, AlreadyConnected = 15;

constexpr ComResources StandardResources[4] = {{"0x3F8", 4}, {"0x2F8", 3}, {"0x3E8", 4}, {"0x2E8", 3}};

// 0 for anything but a single digit from 1 to 4: "33" fails because its second character is not
// the end.
int portOf(const char* text) {
    return text[0] >= '1' && text[0] <= '4' && text[1] == '\0' ? text[0] - '0' : 0;
}

bool isDefault(const char* setting) { return common::sameText(setting, "Default") != 0; }

// The number `text` holds in `base`, or -1 when it holds anything else.
long numberIn(const char* text, int base) {
    // strtol would skip a leading blank, take a sign and give 0 for an empty text, so these are
    // refused before it is called.
    if (text[0] == '\0' || text[0] == '-' || text[0] == '+' || text[0] == ' ') return -1;
    char* end = nullptr;
    long number = std::strtol(text, &end, base);
    return *end == '\0' ? number : -1;
}

}  // namespace

int comPortNumber(const char* comPortSetting, const char* commitComPort) {
    if (int port = portOf(comPortSetting)) return port;
    // COMMIT.DAT's port counts only behind "Default". A setting of "5" gives COM2 even when
    // COMMIT.DAT holds 3.
    if (int port = portOf(commitComPort); isDefault(comPortSetting) && port != 0) return port;
    return 2;
}

platform::DosboxLink dosboxLink(int16_t gameType, int16_t connectType, int port, const char* phoneNumber) {
    platform::DosboxLink link;
    if (gameType == Network) {
        link.ipx = true;
        NetAddress host;
        if (connectType == Answering) {
            // DOSBox's own client joins the server it starts.
            link.ipxnet = "ipxnet startserver " + std::to_string(IpxPort);
        } else if (connectType == Dialing && parseAddress(phoneNumber, IpxPort, host)) {
            // A name or the dotted form: the 12-digit one is the modem's, unknown to ipxnet.
            link.ipxnet = "ipxnet connect " + host.host + " " + std::to_string(host.port);
        }
        return link;
    }
    // The modem gets the same setting for every connection type, as it is the launcher that dials
    // through it.
    if (gameType == Modem) {
        link.serialSetting = "modem listenport:" + std::to_string(ModemPort);
    } else if (gameType == Serial && connectType == Dialing) {
        NetAddress address;
        if (parseAddress(phoneNumber, NullModemPort, address)) {
            link.serialSetting = "nullmodem server:" + address.host + " port:" + std::to_string(address.port);
        }
    } else if (gameType == Serial && connectType == Answering) {
        link.serialSetting = "nullmodem port:" + std::to_string(NullModemPort);
    } else if (gameType == Serial && connectType == AlreadyConnected) {
        // Linux counts its serial ports from 0, so COM2 is ttyS1.
        link.serialSetting = "directserial realport:ttyS" + std::to_string(port - 1);
    }
    // The port is given only along with a setting: a cable dialed without a valid address leaves
    // it unset.
    if (!link.serialSetting.empty()) link.serialPort = port;
    return link;
}

ComResources standardResources(int port) { return StandardResources[port >= 1 && port <= 4 ? port - 1 : 1]; }

bool namesOtherResources(int port, const char* irqSetting, const char* uartSetting) {
    ComResources standard = standardResources(port);
    const char* uartDigits = uartSetting;
    // With the prefix gone "0x2f8" and "2F8" are both read as 2F8, and a bare "0x" becomes empty,
    // which numberIn refuses.
    if (uartDigits[0] == '0' && (uartDigits[1] == 'x' || uartDigits[1] == 'X')) uartDigits += 2;
    // Text that is no number gives -1, which equals no standard IRQ or address, and so counts as
    // other resources.
    bool otherIrq = !isDefault(irqSetting) && numberIn(irqSetting, 10) != standard.irq;
    bool otherUart = !isDefault(uartSetting) && numberIn(uartDigits, 16) != numberIn(standard.uart + 2, 16);
    return otherIrq || otherUart;
}

}  // namespace launch
