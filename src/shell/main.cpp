#include "common/standard_options.h"
#include "platform/terminal/terminal.h"
#include "shell/developer_mode.h"
#include "shell/startup.h"
#include "shell/usage.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const int status = common::answerStandardOption(argc, argv, "korbot-setup", shell::usageText());
    if (status >= 0) return status;
    const bool developerMode = shell::developerModeFromArguments(argc, argv);
    std::string error;
    if (!platform::openTerminal(error)) {
        std::fprintf(stderr, "korbot-setup: %s\n", error.c_str());
        return 1;
    }
    const bool keepExitPicture = shell::runSetup(developerMode);
    platform::closeTerminal(keepExitPicture);
    return 0;
}
