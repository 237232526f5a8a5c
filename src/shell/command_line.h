#pragma once

#include <string>

// What `korbot-setup [-d] [DIR]` asks for.

namespace shell {

struct CommandLine {
    // The first argument starts with "-" followed by "D" or "d".
    bool developerMode = false;
    // The argument after the developer-mode one, or the first when there is none; null when no
    // directory is given and the program stays where it was started.
    const char* gameDirectory = nullptr;
};

// False, with the reason in `error`, when there are more arguments than these two.
bool readCommandLine(int argc, const char* const* argv, CommandLine& commandLine, std::string& error);

}  // namespace shell
