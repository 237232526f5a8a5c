/*
 * Walks the arguments once with a single index: an optional switch, then an optional directory,
 * then nothing more.
 */
#include "shell/command_line.h"

namespace shell {

bool readCommandLine(int argc, const char* const* argv, CommandLine& commandLine, std::string& error) {
    commandLine = CommandLine{};
    int next = 1;
    if (argc > next && argv[next][0] == '-' && (argv[next][1] == 'D' || argv[next][1] == 'd')) {
        commandLine.developerMode = true;
        ++next;
    }
    // What was read so far stays in commandLine even when a further argument is refused.
    if (argc > next) commandLine.gameDirectory = argv[next++];
    if (argc > next) {
        error = "too many arguments (usage: korbot-setup [-d] [DIR])";
        return false;
    }
    return true;
}

}  // namespace shell
