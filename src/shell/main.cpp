/*
 * Takes the program from its command line to its exit status: it enters and locks the game
 * directory, opens the terminal, runs the setup and closes the terminal again. Status 2 means bad
 * arguments or directory, 1 a busy directory or a terminal that did not open.
 */
#include "common/standard_options.h"
#include "platform/files/directory_lock.h"
#include "platform/files/game_directory.h"
#include "platform/processes/dosbox_folder.h"
#include "platform/terminal/terminal.h"
#include "shell/command_line.h"
#include "shell/startup.h"
#include "shell/usage.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const int status = common::answerStandardOption(argc, argv, "korbot-setup", shell::usageText());
    // A negative status means that no standard option was answered and the program goes on.
    if (status >= 0) return status;
    shell::CommandLine commandLine;
    std::string error;
    // The directory is entered only once the arguments are accepted.
    if (!shell::readCommandLine(argc, argv, commandLine, error) ||
        !platform::enterGameDirectory(commandLine.gameDirectory, error)) {
        std::fprintf(stderr, "korbot-setup: %s\n", error.c_str());
        return 2;
    }
    // Before anything is read or written: a second copy would undo the first one's launch.
    if (platform::lockCurrentDirectory() == platform::DirectoryLock::Busy) {
        std::fputs("korbot-setup: another korbot-setup is using this game directory\n", stderr);
        return 1;
    }
    platform::removeDeadPrivateDirectories();
    if (!platform::openTerminal(error)) {
        std::fprintf(stderr, "korbot-setup: %s\n", error.c_str());
        return 1;
    }
    const bool keepExitPicture = shell::runSetup(commandLine.developerMode);
    platform::closeTerminal(keepExitPicture);
    return 0;
}
