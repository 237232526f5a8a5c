#pragma once

#include "platform/processes/dosbox_config.h"

#include <string>
#include <vector>

namespace platform {

// Runs `program`, found in the current directory whatever the case of its name, with these
// arguments, never through a shell, and waits for it. The file's first bytes decide how: a
// native program (ELF, script) directly, a DOS program through DOSBox, anything else not at all.
// An empty argument stands for an empty placeholder of the DOS command line: DOSBox gets the
// line with its blanks as they stand, a native program does not see it.
// Before the program starts the terminal is handed over (releaseTerminal); afterwards raw mode
// returns and the next flush repaints everything. The exit status is not looked at. False when
// it could not start: a file that cannot be executed, of a refused kind, or a DOS program that
// DOSBox did not get as far as. `link` is for a DOS program: how DOSBox connects it to other
// computers.
bool runProgram(const char* program, const std::vector<std::string>& arguments, const DosboxLink& link = {});

// The arguments a native program gets: every non-empty one.
std::vector<std::string> nativeArguments(const std::vector<std::string>& arguments);

}  // namespace platform
