#pragma once

#include "config/config_file.h"

// What KOR-BOT.INI and COMMIT.DAT are told for a modem, serial or network game. Only keys the
// files already hold change.

namespace launch {

void setPlayerName(config::ConfigFile& gameConfig);
// Modem 7, serial 8: the same keys, only COMMTYPE differs.
void setDialValues(config::ConfigFile& commitData, int16_t gameType);
void setNetworkValues(config::ConfigFile& commitData);

}  // namespace launch
