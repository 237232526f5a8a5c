#pragma once

#include "platform/processes/dosbox_config.h"

#include <cstdint>
#include <string>

// How a modem, serial or network game reaches the other player when DOSBox runs the launcher:
// which emulated COM port it uses, what DOSBox puts behind that port, and what of the player's
// COM port settings DOSBox cannot honour.

namespace launch {

// The TCP ports the emulated modem and null-modem cable use when the player names none, and
// the UDP port of the IPX tunnel: DOSBox's own 213 is one that only root may take on Linux.
constexpr int ModemPort = 2323;
constexpr int NullModemPort = 2324;
constexpr int IpxPort = 2130;

// The COM port (1 to 4) the launcher uses: the COM port setting when it names one, else the
// COMPORT that COMMIT.DAT held before the launch, else COM2, which the game's own setup
// files name.
int comPortNumber(const char* comPortSetting, const char* commitComPort);

// What DOSBox connects for `gameType` (7 modem, 8 serial, 9 network) and `connectType`
// (13 dialing, 14 answering, 15 already connected) on COM `port`; `phoneNumber` names the
// other computer when dialing a null-modem cable or the host of the IPX network. No serial
// port, or no ipxnet command, when it names none.
platform::DosboxLink dosboxLink(int16_t gameType, int16_t connectType, int port, const char* phoneNumber);

// The standard resources of COM `port`, the only ones DOSBox emulates it at.
struct ComResources {
    const char* uart;  // "0x3F8", the way the settings write hexadecimal
    int irq;
};
ComResources standardResources(int port);

// True when the IRQ or UART setting (either may be "Default") names other resources than the
// standard ones of COM `port`.
bool namesOtherResources(int port, const char* irqSetting, const char* uartSetting);

}  // namespace launch
