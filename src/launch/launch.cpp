#include "launch/launch.h"

#include "config/config_file.h"
#include "launch/command_line.h"
#include "launch/setup_values.h"
#include "platform/console.h"
#include "screen/area.h"
#include "screen/dialogs.h"
#include "settings/settings.h"

namespace launch {

namespace {

using settings::value;

constexpr int16_t Local = 6, Modem = 7, Network = 9;

// KOR-BOT.INI from DUKE3D.CFG and the changed COMMIT.DAT. False when memory ran out (shown).
bool writeSetupFiles(int16_t gameType) {
    config::ConfigFile commitData;
    config::ConfigFile gameConfig;
    if (config::readConfigFile("COMMIT.DAT", commitData) == -1 || config::readConfigFile("DUKE3D.CFG", gameConfig) == -1) {
        config::freeConfigFile(commitData);
        config::freeConfigFile(gameConfig);
        screen::showError(15, 10, 65, 14, "Not enough memory");
        return false;
    }
    setPlayerName(gameConfig);
    if (gameType == Network) {
        setNetworkValues(commitData);
    } else {
        setDialValues(commitData, gameType);
    }
    // Write failures are not reported: the launcher then runs with what it finds.
    config::writeConfigFile("kor-bot.ini", gameConfig);
    config::replaceConfigFile("commit.dat", commitData);
    config::freeConfigFile(commitData);
    config::freeConfigFile(gameConfig);
    return true;
}

void promptForKey(const char* prompt) {
    platform::clearScreen();
    platform::placeCursor(1, 1);
    platform::writeText(prompt);
    // An extended key comes as two codes; take both so that none is left for the game.
    if (platform::readKey() == 0) platform::readKey();
    platform::clearScreen();
}

}  // namespace

void launchGame() {
    platform::setAttribute(screen::AttrPlain);
    platform::clearScreen();
    platform::showCursor();
    int16_t gameType = value(settings::GameType);
    if (gameType == Local) {
        if (value(settings::ModemJoke) != 0) runModemJoke();
        runCommand(localCommand(value(settings::PpBotCount), gameSkill()));
        return;
    }
    if (gameType < Modem || gameType > Network) return;
    if (!writeSetupFiles(gameType)) return;
    if (gameType == Network) {
        promptForKey("Press a key to start searching for network-players...");
        runCommand(networkCommand(gameSkill(), value(settings::FewerPackets)));
    } else {
        promptForKey("Press a key to start the modem/serial game...");
        runCommand(modemCommand(gameSkill()));
    }
}

}  // namespace launch
