/*
 * Checks the developer switch against a table of argument lists, including an empty one and one
 * with the switch in second place.
 */
#include "shell/developer_mode.h"

#include <gtest/gtest.h>

#include <vector>

TEST(DeveloperMode, OnlyTheFirstArgumentsFirstTwoCharactersCount) {
    struct Case {
        std::vector<const char*> arguments;
        bool on;
    };
    const Case cases[] = {
        {{}, false},
        {{"-d"}, true},
        {{"-D"}, true},
        {{"-Dxyz"}, true},
        {{"/D"}, false},
        {{"D"}, false},
        {{"-"}, false},
        {{"-x", "-D"}, false},
        {{"--D"}, false},
    };
    for (const auto& c : cases) {
        // The program name fills argv[0], so a row without arguments gives an argc of 1.
        std::vector<const char*> argv{"korbot-setup"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(shell::developerModeFromArguments(static_cast<int>(argv.size()), argv.data()), c.on)
            << (c.arguments.empty() ? "(none)" : c.arguments[0]);
    }
}
