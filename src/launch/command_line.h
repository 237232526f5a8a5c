#pragma once

#include "platform/processes/dosbox_config.h"

#include <cstdint>
#include <string>
#include <vector>

// The command lines of the outside programs. A command is kept as its words, the program first:
// the text joins them with one blank each, as the original command lines read, and the program
// is started with the words after it as its arguments, so that no text of the user's (a map
// name, say) is ever split or read by a shell. An empty word is an empty placeholder: a DOS
// program sees its blanks, a native one no argument (platform::runProgram).

namespace launch {

struct Command {
    std::vector<std::string> words;  // an empty word is an empty placeholder
};

std::string commandText(const Command& command);
// The words after the program, empty placeholders included.
std::vector<std::string> commandArguments(const Command& command);
// Runs the command in the current directory and waits for it; its exit status is not used.
// False when the program could not be started. `link`: for a DOS program, what DOSBox
// connects it to.
bool runCommand(const Command& command, const platform::DosboxLink& link = {});
// Shows "%s could not be started." with the program's name, in the error box.
void showNotStarted(const Command& command);

// The monster difficulty of the bot profile in force, passed to the game as its skill.
int16_t gameSkill();

Command localCommand(int16_t ppBotCount, int16_t skill);
Command modemCommand(int16_t skill);
Command networkCommand(int16_t skill, int16_t fewerPackets);

}  // namespace launch
