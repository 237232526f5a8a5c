#pragma once

#include <string>

// The game directory the program works in: every file it reads and makes is in it.

namespace platform {

// Changes into `directory` when one is given, before anything else happens, so that the rest of
// the program works in the current directory as ever. False, with the reason in `error`, when it
// is no directory or cannot be entered.
bool enterGameDirectory(const char* directory, std::string& error);

}  // namespace platform
