/*
 * Builds the word lists for the local, modem/serial and network games and hands them on, either
 * joined to one text or as a program with its arguments. The builders only put words together;
 * runCommand starts the program and waits, and showNotStarted is for a caller that got false from
 * it.
 */
#include "launch/command_line.h"

#include "platform/processes/process.h"
#include "platform/signals/launch_guard.h"
#include "screen/dialogs.h"
#include "settings/settings.h"

#include <cstdio>

namespace launch {

std::string commandText(const Command& command) {
    std::string text;
    for (std::size_t i = 0; i < command.words.size(); ++i) {
        // The blank goes before each word but the first, so an empty word still leaves its blank:
        // "a", "", "b" gives "a", two blanks, "b".
        if (i > 0) text += ' ';
        text += command.words[i];
    }
    return text;
}

std::vector<std::string> commandArguments(const Command& command) {
    // Without this, begin() + 1 would point past the end of an empty list.
    if (command.words.empty()) return {};
    return {command.words.begin() + 1, command.words.end()};
}

bool runCommand(const Command& command, const platform::DosboxLink& link) {
    if (command.words.empty()) return false;
    return platform::runProgram(command.words[0].c_str(), commandArguments(command), link);
}

void showNotStarted(const Command& command) {
    // Not started because the user asked the launch to stop: nothing to report.
    if (platform::launchInterruption() != 0) return;
    char text[80];
    std::snprintf(text, sizeof text, "%s could not be started.", command.words.empty() ? "" : command.words[0].c_str());
    screen::showFailure(text);
}

int16_t gameSkill() { return settings::profileValue(settings::CustomMonsterDifficulty); }

Command localCommand(int16_t ppBotCount, int16_t skill) {
    // The user counts as a player: 3 PP-Bots give "/a" and "/q4". With none the count of 1 is
    // raised to 2, and the empty word takes the place of "/a".
    int players = ppBotCount + 1;
    const char* computerPlayers = "/a";
    if (players < 2) {
        players = 2;
        computerPlayers = "";
    }
    return {{"DUKE3D.EXE", "-map", "KOR-BOT.MAP", computerPlayers, "/q" + std::to_string(players), "/c1",
             "/s" + std::to_string(skill), "/xKOR-BOT.CON", "/gKOR-BOT.GRP"}};
}

Command modemCommand(int16_t skill) {
    return {{"COMMIT.EXE", "-SETUPFILE", "KOR-BOT.INI", "-MAP", "KOR-BOT.MAP", "/s" + std::to_string(skill),
             "/xKOR-BOT.CON", "/gKOR-BOT.GRP"}};
}

Command networkCommand(int16_t skill, int16_t fewerPackets) {
    // The empty word keeps the two blanks that stand before the packet switch.
    return {{"COMMIT.EXE", "-SETUPFILE", "KOR-BOT.INI", "-MAP", "KOR-BOT.MAP", "/s" + std::to_string(skill),
             "/xKOR-BOT.CON", "", fewerPackets != 0 ? "/f4" : "", "/gKOR-BOT.GRP"}};
}

}  // namespace launch
