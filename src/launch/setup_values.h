#pragma once

#include "config/config_file.h"

// What KOR-BOT.INI and COMMIT.DAT are told for a modem, serial or network game. Only keys the
// files already hold change.

namespace launch {

void setPlayerName(config::ConfigFile& gameConfig);
// Modem 7, serial 8: the same keys, only COMMTYPE differs.
void setDialValues(config::ConfigFile& commitData, int16_t gameType);
void setNetworkValues(config::ConfigFile& commitData);
// When DOSBox runs the launcher on COM `port`: a modem dials the phone number as an address
// with its port, and the launcher looks for the port where DOSBox emulates it. True when the
// IRQ or UART setting named something else.
bool setDosboxDialValues(config::ConfigFile& commitData, int16_t gameType, int port);

}  // namespace launch
