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

void showFailure(const char* text) { screen::showError(15, 10, 65, 14, text); }

// KOR-BOT.INI from DUKE3D.CFG and the changed COMMIT.DAT. False, with the failure shown, when
// memory ran out or a file could not be written whole: the launcher never starts on half a file.
bool writeSetupFiles(int16_t gameType) {
    config::ConfigFile commitData;
    config::ConfigFile gameConfig;
    if (config::readConfigFile("COMMIT.DAT", commitData) == -1 || config::readConfigFile("DUKE3D.CFG", gameConfig) == -1) {
        config::freeConfigFile(commitData);
        config::freeConfigFile(gameConfig);
        showFailure("Not enough memory");
        return false;
    }
    setPlayerName(gameConfig);
    if (gameType == Network) {
        setNetworkValues(commitData);
    } else {
        setDialValues(commitData, gameType);
    }
    const char* failed = nullptr;
    if (config::writeConfigFile("kor-bot.ini", gameConfig) != 1) {
        failed = "Error writing KOR-BOT.INI";
    } else if (config::writeConfigFile("commit.dat", commitData) != 1) {
        failed = "Error writing COMMIT.DAT";
    }
    config::freeConfigFile(commitData);
    config::freeConfigFile(gameConfig);
    if (failed != nullptr) showFailure(failed);
    return failed == nullptr;
}

// A program that could not start is told once the terminal is back.
void run(const Command& command) {
    if (!runCommand(command)) showNotStarted(command);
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
        run(localCommand(value(settings::PpBotCount), gameSkill()));
        return;
    }
    if (gameType < Modem || gameType > Network) return;
    if (!writeSetupFiles(gameType)) return;
    if (gameType == Network) {
        promptForKey("Press a key to start searching for network-players...");
        run(networkCommand(gameSkill(), value(settings::FewerPackets)));
    } else {
        promptForKey("Press a key to start the modem/serial game...");
        run(modemCommand(gameSkill()));
    }
}

}  // namespace launch
