// What the program and its tools do with their command lines when no terminal is there: --help
// and --version answer at once, a game directory that cannot be used is refused with the
// reason, wrong arguments get the usage, and nothing aborts.
#include "e2e/setup_session.h"

#include <cstdlib>
#include <sstream>
#include <unistd.h>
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
    CommandCase{KORBOT_SETUP_PROGRAM, {"--help"}, 0, "Usage: korbot-setup [-d] [DIR]\n", ""},
    CommandCase{KORBOT_SETUP_PROGRAM, {"-h"}, 0, "Usage: korbot-setup [-d] [DIR]\n", ""},
    CommandCase{KORBOT_SETUP_PROGRAM, {"--version"}, 0, SetupVersion.c_str(), ""},
    CommandCase{KORBOT_SETUP_PROGRAM, {"-V", "-d"}, 0, SetupVersion.c_str(), ""},
    // The game directory is entered before the terminal is looked at.
    CommandCase{KORBOT_SETUP_PROGRAM, {"."}, 1, "", "korbot-setup: standard input is not a terminal\n"},
    CommandCase{KORBOT_SETUP_PROGRAM, {"-d", "."}, 1, "", "korbot-setup: standard input is not a terminal\n"},
    CommandCase{KORBOT_SETUP_PROGRAM, {"DUKE3D.CFG"}, 2, "",
                "korbot-setup: cannot use DUKE3D.CFG as the game directory: Not a directory\n"},
    CommandCase{KORBOT_SETUP_PROGRAM, {"-d", "NO-SUCH-DIR"}, 2, "",
                "korbot-setup: cannot use NO-SUCH-DIR as the game directory: No such file or directory\n"},
    // Whatever is not the developer switch is the directory, a mistyped option too.
    CommandCase{KORBOT_SETUP_PROGRAM, {"--verbose"}, 2, "",
                "korbot-setup: cannot use --verbose as the game directory: No such file or directory\n"},
    CommandCase{KORBOT_SETUP_PROGRAM, {"-d", "--help"}, 2, "",
                "korbot-setup: cannot use --help as the game directory: No such file or directory\n"},
    CommandCase{KORBOT_SETUP_PROGRAM, {".", "."}, 2, "",
                "korbot-setup: too many arguments (usage: korbot-setup [-d] [DIR])\n"},
    CommandCase{KORBOT_SETUP_PROGRAM, {".", "-d"}, 2, "", "korbot-setup: too many arguments"},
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

// A directory that is there but cannot be entered is refused with the reason the system gives.
TEST(GameDirectoryArgument, ADirectoryThatCannotBeEnteredIsRefusedWithTheReason) {
    GameDirectory game;
    std::filesystem::create_directory_symlink("LOOP", game.path() / "LOOP");
    std::vector<std::pair<std::string, std::string>> cases = {{"LOOP", "Too many levels of symbolic links"}};
    // Root enters any directory, whatever its permissions say.
    const bool lockable = geteuid() != 0;
    if (lockable) {
        std::filesystem::create_directory(game.path() / "LOCKED");
        std::filesystem::permissions(game.path() / "LOCKED", std::filesystem::perms::none);
        cases.emplace_back("LOCKED", "Permission denied");
    }
    for (const auto& [name, reason] : cases) {
        const PlainRun run = runWithoutTerminal(game.path(), {KORBOT_SETUP_PROGRAM, name});
        EXPECT_EQ(run.exitCode, 2) << name;
        EXPECT_EQ(run.standardError, "korbot-setup: cannot use " + name + " as the game directory: " + reason + "\n");
        EXPECT_EQ(run.standardOutput, "");
    }
    if (lockable) std::filesystem::permissions(game.path() / "LOCKED", std::filesystem::perms::owner_all);
}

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
    for (const char* text : {"KOR-BOT", "Duke Nukem 3D", "-d ", "DIR ", "./", "Generate Map & Con files", "KOR-BOT.SET",
                             "DUKE3D.CFG", "COMMIT.DAT", "KOR-BOT.BIN", "journal", "ESCDELAY", "(default 25)", "NO_COLOR",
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
