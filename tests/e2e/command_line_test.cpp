// What the program and its tools do with their command lines when no terminal is there: --help
// and --version answer at once, wrong arguments get the usage, and nothing aborts.
#include "e2e/setup_session.h"

#include <cstdlib>
#include <sstream>
#include <gtest/gtest.h>

namespace e2e {
namespace {

struct CommandCase {
    const char* program;
    std::vector<std::string> arguments;
    int status;
    const char* standardOutput;  // a text the output holds; "" for an empty output
    const char* standardError;   // likewise
};

void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.program;
    for (const std::string& argument : c.arguments) *out << " " << argument;
}

class CommandLine : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLine, AnswersWithItsStatusAndOutput) {
    const CommandCase& c = GetParam();
    GameDirectory game;
    std::vector<std::string> command{c.program};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    const std::vector<std::string> before = game.names();
    const PlainRun run = runWithoutTerminal(game.path(), command);
    EXPECT_EQ(run.exitCode, c.status) << run.standardError;
    auto expectText = [](const std::string& output, const char* text) {
        if (*text == '\0') EXPECT_EQ(output, "");
        else EXPECT_NE(output.find(text), std::string::npos) << output;
    };
    expectText(run.standardOutput, c.standardOutput);
    expectText(run.standardError, c.standardError);
    // Nothing is made in the directory, not even a folder named after an option.
    EXPECT_EQ(game.names(), before);
}

const std::string SetupVersion = "korbot-setup " KORBOT_VERSION "\n";

INSTANTIATE_TEST_SUITE_P(Programs, CommandLine, ::testing::Values(
    CommandCase{KORBOT_SETUP_PROGRAM, {"--help"}, 0, "Usage: korbot-setup [-d]", ""},
    CommandCase{KORBOT_SETUP_PROGRAM, {"-h"}, 0, "Usage: korbot-setup [-d]", ""},
    CommandCase{KORBOT_SETUP_PROGRAM, {"--version"}, 0, SetupVersion.c_str(), ""},
    CommandCase{KORBOT_SETUP_PROGRAM, {"-V", "-d"}, 0, SetupVersion.c_str(), ""},
    // Only the first argument counts, and anything else there starts the program as ever.
    CommandCase{KORBOT_SETUP_PROGRAM, {"-d", "--help"}, 1, "", "terminal"},
    CommandCase{KORBOT_SETUP_PROGRAM, {"--verbose"}, 1, "", "terminal"},
    CommandCase{KORBOT_GRPUNPAK_PROGRAM, {"--help"}, 0, "Usage: korbot-grpunpak GROUPFILE NAME...", ""},
    CommandCase{KORBOT_GRPUNPAK_PROGRAM, {"-V"}, 0, "korbot-grpunpak " KORBOT_VERSION "\n", ""},
    CommandCase{KORBOT_GRPUNPAK_PROGRAM, {}, 2, "", "Usage: korbot-grpunpak"},
    CommandCase{KORBOT_GRPUNPAK_PROGRAM, {"-x", "E1L1.MAP"}, 2, "", "Usage: korbot-grpunpak"},
    CommandCase{KORBOT_DEMO_PROGRAM, {"--help"}, 0, "Usage: korbot-demo [DIRECTORY]", ""},
    CommandCase{KORBOT_DEMO_PROGRAM, {"--version"}, 0, "korbot-demo " KORBOT_VERSION "\n", ""},
    CommandCase{KORBOT_DEMO_PROGRAM, {"--force"}, 2, "", "Usage: korbot-demo"},
    CommandCase{KORBOT_DEMO_PROGRAM, {"ONE", "TWO"}, 2, "", "Usage: korbot-demo"},
    CommandCase{KORBOT_MAPBOTS_PROGRAM, {"-h"}, 0, "Usage: korbot-mapbots MAPFILE", ""},
    CommandCase{KORBOT_MAPBOTS_PROGRAM, {}, 2, "", "Usage: korbot-mapbots"},
    CommandCase{KORBOT_MAPBOTS_PROGRAM, {"ARENA.MAP", "TWINS.MAP"}, 2, "", "Usage: korbot-mapbots"}));

// korbot-mapbots on what is no map: a message and status 1, never an abort.
TEST(MapBots, AnythingButAReadableMapIsOneMessageAndStatusOne) {
    GameDirectory game;
    std::filesystem::create_directory(game.path() / "FOLDER.MAP");
    game.write("NOTES.MAP", "These are notes, not a map; long enough to be read as a header.\n");
    const std::string arena = game.read("ARENA.MAP");
    game.write("CUT.MAP", arena.substr(0, arena.size() / 2));
    for (const char* name : {"FOLDER.MAP", "NOTES.MAP", "CUT.MAP", "ABSENT.MAP"}) {
        const PlainRun run = runWithoutTerminal(game.path(), {KORBOT_MAPBOTS_PROGRAM, name});
        EXPECT_EQ(run.exitCode, 1) << name;
        EXPECT_EQ(run.standardError, std::string("korbot-mapbots: ") + name + " is not a readable map\n");
        EXPECT_EQ(run.standardOutput, "");
    }
    const PlainRun map = runWithoutTerminal(game.path(), {KORBOT_MAPBOTS_PROGRAM, "ARENA.MAP"});
    EXPECT_EQ(map.exitCode, 0) << map.standardError;
    EXPECT_NE(map.standardOutput.find("ARENA.MAP: version 7"), std::string::npos) << map.standardOutput;
}

// The usage text names what a user looks for in it.
TEST(SetupHelp, CoversTheOptionTheFilesTheEnvironmentAndTheLog) {
    GameDirectory game;
    const PlainRun run = runWithoutTerminal(game.path(), {KORBOT_SETUP_PROGRAM, "--help"});
    for (const char* text : {"KOR-BOT", "Duke Nukem 3D", "-d ", "Generate Map & Con files", "KOR-BOT.SET",
                             "DUKE3D.CFG", "COMMIT.DAT", "KOR-BOT.BIN", "journal", "ESCDELAY", "(default 25)",
                             "$XDG_STATE_HOME/korbot-setup/dosbox.log", "~/.local/state/korbot-setup/dosbox.log"}) {
        EXPECT_NE(run.standardOutput.find(text), std::string::npos) << text;
    }
}

// The usage is read in the same 80-column terminal the program needs: no line wraps there.
TEST(SetupHelp, EveryLineFitsAnEightyColumnTerminal) {
    GameDirectory game;
    for (const char* program :
         {KORBOT_SETUP_PROGRAM, KORBOT_DEMO_PROGRAM, KORBOT_MAPBOTS_PROGRAM, KORBOT_GRPUNPAK_PROGRAM}) {
        const PlainRun run = runWithoutTerminal(game.path(), {program, "--help"});
        ASSERT_EQ(run.exitCode, 0) << program;
        std::istringstream lines(run.standardOutput);
        for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << program << ": " << line;
    }
}

// A --help that cannot be written is a failure, said on standard error.
TEST(SetupHelp, AnOutputThatCannotBeWrittenGivesStatusOne) {
    for (const char* option : {"--help", "--version"}) {
        const std::string command = std::string("'") + KORBOT_SETUP_PROGRAM + "' " + option + " >/dev/full 2>/dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << option;
        EXPECT_EQ(WEXITSTATUS(status), 1) << option;
    }
}

}  // namespace
}  // namespace e2e
