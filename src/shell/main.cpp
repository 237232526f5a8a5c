#include "common/standard_options.h"
#include "platform/terminal.h"
#include "shell/developer_mode.h"
#include "shell/startup.h"
#include "shell/usage.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    switch (common::standardOption(argc, argv)) {
        case common::StandardOption::Help: return common::printText("korbot-setup", shell::usageText());
        case common::StandardOption::Version: return common::printVersion("korbot-setup");
        case common::StandardOption::None: break;
    }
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
