#pragma once

#include <string>
#include <vector>

namespace platform {

// Runs `program`, found in the current directory whatever the case of its name, with these
// arguments, never through a shell, and waits for it. Before it starts the terminal is handed
// over (cooked mode, plain colours, cursor visible); afterwards raw mode returns and the next
// flush repaints everything. The exit status is not looked at. False when it could not start.
bool runProgram(const char* program, const std::vector<std::string>& arguments);

}  // namespace platform
