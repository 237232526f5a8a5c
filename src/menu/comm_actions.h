#pragma once

#include "settings/settings.h"

#include <cstdint>

// The setup of modem, serial and network games. The texts live in the slots that their settings
// values name; "Default" stands for the launcher's own default and shows as an empty field.

namespace menu {

extern const char ConnectionTypeNames[3][settings::EntrySize];
extern const char PortSpeedNames[5][settings::EntrySize];

int16_t changePlayerName();
int16_t changePhoneNumber();
int16_t changeInitString();
int16_t changeHangupString();
int16_t changeSocketNumber();
int16_t changeUartAddress();
int16_t changeComPort();
int16_t changeIrqNumber();
int16_t chooseConnectionType();
int16_t changePortSpeed();
int16_t changeNumberOfPlayers();

}  // namespace menu
