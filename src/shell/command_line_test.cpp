/*
 * Runs readCommandLine over a table of argument lists and compares the switch, the directory and
 * the refusal of surplus arguments with what each row expects.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(CommandLine, DeveloperModeFirstThenOneGameDirectory) {
    struct Case {
        std::vector<const char*> arguments;
        bool developerMode;
        const char* gameDirectory;  // null: none given
        bool accepted;
    };
    // The switch counts only in first place: in "-x" "-D" the first argument is taken as the
    // directory, which makes the second one too many. After a switch, even "-dir" is a directory.
    const Case cases[] = {
        {{}, false, nullptr, true},
        {{"-d"}, true, nullptr, true},
        {{"-D"}, true, nullptr, true},
        {{"-Dxyz"}, true, nullptr, true},
        // Only the first argument's first two characters make the switch.
        {{"/D"}, false, "/D", true},
        {{"D"}, false, "D", true},
        {{"-"}, false, "-", true},
        {{"--D"}, false, "--D", true},
        {{"-x", "-D"}, false, "-x", false},
        {{"/games/duke3d"}, false, "/games/duke3d", true},
        {{"-d", "/games/duke3d"}, true, "/games/duke3d", true},
        // A directory named like the switch, given as a path.
        {{"./-dir"}, false, "./-dir", true},
        {{"-d", "-dir"}, true, "-dir", true},
        {{"/games/duke3d", "-d"}, false, "/games/duke3d", false},
        {{"one", "two"}, false, "one", false},
        {{"-d", "one", "two"}, true, "one", false},
    };
    for (const auto& c : cases) {
        // argv[0] is the program name, which the parser skips.
        std::vector<const char*> argv{"korbot-setup"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string shown;
        for (const char* argument : c.arguments) shown += std::string(argument) + " ";
        SCOPED_TRACE(shown);
        shell::CommandLine commandLine;
        std::string error;
        ASSERT_EQ(shell::readCommandLine(static_cast<int>(argv.size()), argv.data(), commandLine, error), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(error, "too many arguments (usage: korbot-setup [-d] [DIR])");
            // A refused command line is checked for its message only; the row's other two
            // expectations are not compared.
            continue;
        }
        EXPECT_EQ(commandLine.developerMode, c.developerMode);
        EXPECT_EQ(commandLine.gameDirectory == nullptr ? std::string("(none)") : commandLine.gameDirectory,
                  c.gameDirectory == nullptr ? std::string("(none)") : c.gameDirectory);
    }
}
