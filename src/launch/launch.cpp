#include "launch/launch.h"

#include "config/config_file.h"
#include "launch/address.h"
#include "launch/command_line.h"
#include "launch/dosbox_link.h"
#include "launch/setup_values.h"
#include "platform/processes/dosbox.h"
#include "platform/processes/dosbox_log.h"
#include "platform/signals/launch_guard.h"
#include "platform/terminal/console.h"
#include "screen/area.h"
#include "screen/dialogs.h"
#include "settings/settings.h"

#include <cstdio>
#include <string>

namespace launch {

namespace {

using settings::slotOf;
using settings::value;

constexpr int16_t Local = 6, Modem = 7, Serial = 8, Network = 9;
constexpr int16_t Dialing = 13, Answering = 14;

// What the prompt before the launcher says on its third row, and what DOSBox connects.
struct LinkPlan {
    platform::DosboxLink link;
    std::string note;
    std::string joining;  // host:port of our own ipxnet connect, looked at after the game
};

// The DOSBox side of a modem or serial game: COMMIT.DAT's COMPORT is read before it changes.
void planDialLink(config::ConfigFile& commitData, int16_t gameType, LinkPlan& plan) {
    char commitPort[8] = "";
    config::findConfigValue("Commit", "COMPORT", commitPort, sizeof commitPort, commitData);
    int port = comPortNumber(slotOf(settings::ComPortSlot), commitPort);
    setDialValues(commitData, gameType);
    if (setDosboxDialValues(commitData, gameType, port)) {
        ComResources standard = standardResources(port);
        char note[64];
        std::snprintf(note, sizeof note, "DOSBox emulates COM%d at %s, IRQ %d.", port, standard.uart, standard.irq);
        plan.note = note;
    }
    plan.link = dosboxLink(gameType, value(settings::ConnectType), port, slotOf(settings::PhoneSlot));
}

// The DOSBox side of a network game: the IPX tunnel as the connection type says, unless the
// user's own configuration opens one.
void planNetworkLink(LinkPlan& plan) {
    int16_t connectType = value(settings::ConnectType);
    plan.link = dosboxLink(Network, connectType, 0, slotOf(settings::PhoneSlot));
    if (!platform::userIpxnetCommands().empty()) return;
    NetAddress host;
    if (connectType == Answering) {
        plan.note = "DOSBox hosts the IPX network on UDP port " + std::to_string(IpxPort) + ".";
    } else if (connectType == Dialing && parseAddress(slotOf(settings::PhoneSlot), IpxPort, host)) {
        plan.joining = addressText(host);
        plan.note = "DOSBox joins the IPX network at " + plan.joining + ".";
    } else {
        plan.note = "DOSBox has no IPX tunnel: see man korbot-setup.";
    }
}

// KOR-BOT.INI from DUKE3D.CFG and the changed COMMIT.DAT. False, with the failure shown, when
// memory ran out or a file could not be written whole: the launcher never starts on half a file.
bool writeSetupFiles(int16_t gameType, LinkPlan& plan) {
    config::ConfigFile commitData;
    config::ConfigFile gameConfig;
    if (config::readConfigFile("COMMIT.DAT", commitData) == -1 || config::readConfigFile("DUKE3D.CFG", gameConfig) == -1) {
        config::freeConfigFile(commitData);
        config::freeConfigFile(gameConfig);
        screen::showFailure("Not enough memory");
        return false;
    }
    bool inDosbox = platform::runsInDosbox("COMMIT.EXE");
    setPlayerName(gameConfig);
    if (gameType == Network) {
        setNetworkValues(commitData);
        if (inDosbox) planNetworkLink(plan);
    } else if (inDosbox) {
        planDialLink(commitData, gameType, plan);
    } else {
        setDialValues(commitData, gameType);
    }
    const char* failed = nullptr;
    if (config::writeConfigFile("kor-bot.ini", gameConfig) != 1) {
        failed = "Error writing KOR-BOT.INI";
    } else if (config::replaceConfigFile("commit.dat", commitData) != 1) {
        failed = "Error writing COMMIT.DAT";
    }
    config::freeConfigFile(commitData);
    config::freeConfigFile(gameConfig);
    if (failed != nullptr) screen::showFailure(failed);
    return failed == nullptr;
}

// A program that could not start is told once the terminal is back. False then.
bool run(const Command& command, const platform::DosboxLink& link = {}) {
    if (runCommand(command, link)) return true;
    showNotStarted(command);
    return false;
}

// DOSBox's ipxnet tries once, for about 5 s, and the game then ran alone: a joining player
// launched before the host.
void showWhetherJoined(const LinkPlan& plan) {
    if (plan.joining.empty() || platform::launchInterruption() != 0 || !platform::dosboxLogShowsIpxConnectFailure()) return;
    std::string text = "DOSBox could not join the IPX network at " + plan.joining + ".";
    // Wider than the usual box, so that the longest address a phone number gives (25
    // characters) still fits.
    screen::showError(5, 10, 75, 14, text.c_str());
}

void promptForKey(const char* prompt, const std::string& note) {
    platform::clearScreen();
    platform::placeCursor(1, 1);
    platform::writeText(prompt);
    if (!note.empty()) {
        platform::placeCursor(1, 3);
        platform::writeText(note.c_str());
    }
    // An extended key comes as two codes; take both so that none is left for the game.
    if (platform::readKey() == 0) platform::readKey();
    platform::clearScreen();
}

}  // namespace

bool phoneNumberDialable() {
    int16_t gameType = value(settings::GameType);
    // A network game dials through our own ipxnet command, which the user's own lines replace.
    bool dials = gameType == Modem || gameType == Serial || (gameType == Network && platform::userIpxnetCommands().empty());
    if (!dials || value(settings::ConnectType) != Dialing || !platform::runsInDosbox("COMMIT.EXE")) return true;
    const char* phoneNumber = slotOf(settings::PhoneSlot);
    NetAddress address;
    if (parseAddress(phoneNumber, ModemPort, address)) return true;
    // The box holds 49 characters: a longer number is cut and ends in "...".
    constexpr int BoxWidth = 49;
    std::string shown = phoneNumber;
    const std::string frame = "Phone Number  is not an address.";
    if (frame.size() + shown.size() > BoxWidth) shown = shown.substr(0, BoxWidth - frame.size() - 3) + "...";
    std::string text = "Phone Number " + shown + " is not an address.";
    screen::showFailure(text.c_str());
    return false;
}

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
    LinkPlan plan;
    if (!writeSetupFiles(gameType, plan)) return;
    if (gameType == Network) {
        promptForKey("Press a key to start searching for network-players...", plan.note);
        if (run(networkCommand(gameSkill(), value(settings::FewerPackets)), plan.link)) showWhetherJoined(plan);
    } else {
        promptForKey("Press a key to start the modem/serial game...", plan.note);
        run(modemCommand(gameSkill()), plan.link);
    }
}

}  // namespace launch
