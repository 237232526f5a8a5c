/*
 * Checks the command builders from both ends: the joined text, blanks included, and the arguments
 * left once platform::nativeArguments has dropped the empty placeholders. A second test follows
 * the skill from the settings to gameSkill. No program is started here.
 */
#include "launch/command_line.h"

#include "platform/processes/process.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

namespace {

using launch::Command;
using Arguments = std::vector<std::string>;

// The double blanks in the expected texts are intended: each stands for an empty word, which must
// be gone from the argument list beside it. A network game with all packets has two empty words in
// a row and so three blanks.
TEST(CommandLines, TextAsTheGameReadsItAndNativeArgumentsWithoutEmptyPlaceholders) {
    struct Case {
        const char* what;
        Command command;
        const char* text;
        Arguments arguments;
    } cases[] = {
        {"local, no PP-Bots", launch::localCommand(0, 1),
         "DUKE3D.EXE -map KOR-BOT.MAP  /q2 /c1 /s1 /xKOR-BOT.CON /gKOR-BOT.GRP",
         {"-map", "KOR-BOT.MAP", "/q2", "/c1", "/s1", "/xKOR-BOT.CON", "/gKOR-BOT.GRP"}},
        {"local, one PP-Bot", launch::localCommand(1, 0),
         "DUKE3D.EXE -map KOR-BOT.MAP /a /q2 /c1 /s0 /xKOR-BOT.CON /gKOR-BOT.GRP",
         {"-map", "KOR-BOT.MAP", "/a", "/q2", "/c1", "/s0", "/xKOR-BOT.CON", "/gKOR-BOT.GRP"}},
        {"local, three PP-Bots", launch::localCommand(3, 2),
         "DUKE3D.EXE -map KOR-BOT.MAP /a /q4 /c1 /s2 /xKOR-BOT.CON /gKOR-BOT.GRP",
         {"-map", "KOR-BOT.MAP", "/a", "/q4", "/c1", "/s2", "/xKOR-BOT.CON", "/gKOR-BOT.GRP"}},
        {"modem or serial", launch::modemCommand(3),
         "COMMIT.EXE -SETUPFILE KOR-BOT.INI -MAP KOR-BOT.MAP /s3 /xKOR-BOT.CON /gKOR-BOT.GRP",
         {"-SETUPFILE", "KOR-BOT.INI", "-MAP", "KOR-BOT.MAP", "/s3", "/xKOR-BOT.CON", "/gKOR-BOT.GRP"}},
        {"network, all packets", launch::networkCommand(1, 0),
         "COMMIT.EXE -SETUPFILE KOR-BOT.INI -MAP KOR-BOT.MAP /s1 /xKOR-BOT.CON   /gKOR-BOT.GRP",
         {"-SETUPFILE", "KOR-BOT.INI", "-MAP", "KOR-BOT.MAP", "/s1", "/xKOR-BOT.CON", "/gKOR-BOT.GRP"}},
        {"network, fewer packets", launch::networkCommand(1, 1),
         "COMMIT.EXE -SETUPFILE KOR-BOT.INI -MAP KOR-BOT.MAP /s1 /xKOR-BOT.CON  /f4 /gKOR-BOT.GRP",
         {"-SETUPFILE", "KOR-BOT.INI", "-MAP", "KOR-BOT.MAP", "/s1", "/xKOR-BOT.CON", "/f4", "/gKOR-BOT.GRP"}},
        {"a word with blanks and shell characters stays one argument",
         Command{{"GRPUNPAK.EXE", "DUKE3D.GRP", "a b;$(touch x).MAP"}}, "GRPUNPAK.EXE DUKE3D.GRP a b;$(touch x).MAP",
         {"DUKE3D.GRP", "a b;$(touch x).MAP"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(launch::commandText(c.command), c.text) << c.what;
        Arguments all = launch::commandArguments(c.command);
        // One less than the words, for the program's name. Empty words still count here; they go
        // only in the next step.
        EXPECT_EQ(all.size(), c.command.words.size() - 1) << c.what;  // the DOS line keeps its blanks
        EXPECT_EQ(platform::nativeArguments(all), c.arguments) << c.what;
    }
}

TEST(CommandLines, SkillIsTheMonsterDifficultyOfTheProfileInForce) {
    settings::restoreDefaults();
    // The two difficulties differ, so the result shows which one was read: Difficulty 4 takes the
    // custom value 3, Difficulty 3 the preset value 1.
    settings::value(settings::CustomMonsterDifficulty) = 3;
    settings::value(settings::PresetMonsterDifficulty) = 1;
    settings::value(settings::Difficulty) = 4;
    EXPECT_EQ(launch::gameSkill(), 3);
    settings::value(settings::Difficulty) = 3;
    EXPECT_EQ(launch::gameSkill(), 1);
}

}  // namespace
