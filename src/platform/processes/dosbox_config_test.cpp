/*
 * Checks the texts made for DOSBox without starting it: the DOS command line, what is kept or
 * taken from a user's configuration, and the configuration generated for a job. Inputs are strings
 * in the code, and localJob gives the basic job that several tests then change. Whole texts are
 * compared where the order of lines matters, since DOSBox runs the [autoexec] from top to bottom.
 */
#include "platform/processes/dosbox_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::DosboxJob;

// The empty argument between the map and /q2 shows up as a second blank. Without arguments no
// blank follows the program name.
TEST(DosCommandLine, KeepsEveryBlankOfTheLine) {
    std::string line;
    ASSERT_TRUE(platform::dosCommandLine(
        "DUKE3D.EXE", {"-map", "KOR-BOT.MAP", "", "/q2", "/c1", "/s1", "/xKOR-BOT.CON", "/gKOR-BOT.GRP"}, line));
    EXPECT_EQ(line, "DUKE3D.EXE -map KOR-BOT.MAP  /q2 /c1 /s1 /xKOR-BOT.CON /gKOR-BOT.GRP");
    ASSERT_TRUE(platform::dosCommandLine("GRPUNPAK.EXE", {}, line));
    EXPECT_EQ(line, "GRPUNPAK.EXE");
}

// Each case starts with a line that holds "unchanged", so a refusal must also leave the caller's
// string alone.
TEST(DosCommandLine, RefusesWhatDosWouldNotPassUnchanged) {
    struct Case {
        const char* name;
        const char* program;
        std::vector<std::string> arguments;
        bool accepted;
    };
    // The tail includes the blank before each argument. One word of 125 makes 126, just the limit,
    // while 126 makes 127 and is refused; two words of 62 make 2 * (62 + 1) = 126 again. The
    // program name does not count.
    const Case cases[] = {
        {"tail of 126", "A.EXE", {std::string(125, 'x')}, true},
        {"tail of 127", "A.EXE", {std::string(126, 'x')}, false},
        {"tail of 126 in words", "A.EXE", {std::string(62, 'x'), std::string(62, 'y')}, true},
        {"percent passes", "A.EXE", {"100%"}, true},
        {"output redirection", "A.EXE", {">NUL"}, false},
        {"input redirection", "A.EXE", {"x<IN"}, false},
        {"pipe", "A.EXE", {"a|b"}, false},
        {"line break", "A.EXE", {"a\nexit"}, false},
        {"carriage return", "A.EXE", {"a\r"}, false},
        {"NUL", "A.EXE", {std::string("a\0b", 3)}, false},
        {"control byte DOSBox would drop", "A.EXE", {"a\x01b"}, false},
        {"tab", "A.EXE", {"a\tb"}, false},
        {"program with a blank", "A B.EXE", {}, false},
        {"program with a path", "../A.EXE", {}, false},
        {"program with a quote", "A\".EXE", {}, false},
        {"no program", "", {}, false},
    };
    for (const Case& c : cases) {
        std::string line = "unchanged";
        EXPECT_EQ(platform::dosCommandLine(c.program, c.arguments, line), c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(line, "unchanged") << c.name;
        }
    }
}

// Holds the awkward cases together: Windows line ends, two [autoexec] sections, one of them in
// mixed case, an unknown [mine] inside the first, and a last line without a line end.
const char* const UserConfiguration =
    "# my settings\r\n"
    "[sdl]\r\n"
    "fullscreen=true\r\n"
    "[AutoExec]\r\n"
    "mount c ~/dos\r\n"
    "@IPXNET connect 10.0.0.2\r\n"
    "[mine]\r\n"
    "c:\r\n"
    "[cpu]\r\n"
    "cycles=20000\r\n"
    "[autoexec]\r\n"
    "ipxnet startserver\r\n"
    "[serial]\r\n"
    "serial1=modem listenport:23\r\n"
    "[ipx]\r\n"
    "ipx=true";

// The "c:" below [mine] goes as well, because an unknown header does not close the [autoexec];
// [cpu] does. The kept lines keep their "\r\n", and only the unfinished last line is given a plain
// "\n", so that text added later starts on a new line.
TEST(UserConfiguration, KeepsTheSettingsAndDropsEveryAutoexec) {
    EXPECT_EQ(platform::withoutAutoexec(UserConfiguration),
              "# my settings\r\n"
              "[sdl]\r\n"
              "fullscreen=true\r\n"
              "[cpu]\r\n"
              "cycles=20000\r\n"
              "[serial]\r\n"
              "serial1=modem listenport:23\r\n"
              "[ipx]\r\n"
              "ipx=true\n");
    // DOSBox trims form feeds too: the header still opens [autoexec].
    EXPECT_EQ(platform::withoutAutoexec("[sdl]\n\f[autoexec]\f\nmount c /\n[dos]\n"), "[sdl]\n[dos]\n");
}

// The leading "@" is taken off, but the command keeps the case the user wrote.
TEST(UserConfiguration, GivesTheIpxnetCommandsOfItsAutoexec) {
    EXPECT_EQ(platform::ipxnetCommands(UserConfiguration),
              (std::vector<std::string>{"IPXNET connect 10.0.0.2", "ipxnet startserver"}));
    // The first command stands outside [autoexec]. In the second the word goes on after "ipxnet"
    // instead of ending at a blank or tab, so it is a different command.
    EXPECT_TRUE(platform::ipxnetCommands("[sdl]\nipxnet connect x\n[autoexec]\nipxnetx\n").empty());
}

// The job has an ipxnet command but link.ipx is false, so the command must stay out of the text
// until a test turns IPX on.
DosboxJob localJob() {
    DosboxJob job;
    job.statusDirectory = "/tmp/korbot-dosbox-abc123";
    job.program = "DUKE3D.EXE";
    job.commandLine = "DUKE3D.EXE -map KOR-BOT.MAP  /q2 /c1 /s1 /xKOR-BOT.CON /gKOR-BOT.GRP";
    job.ipxnet = {"ipxnet connect 10.0.0.2"};
    return job;
}

// The status line has to stand after the check for the program and before the program itself:
// earlier it would claim a run that never began, later it would be lost when the user closes the
// window.
TEST(DosboxConfiguration, RecordsThatTheProgramStartsThenRunsTheLine) {
    EXPECT_EQ(platform::dosboxConfiguration(localJob()),
              "[autoexec]\n"
              "@echo off\n"
              "mount c \"/tmp/korbot-dosbox-abc123/game\"\n"
              "mount d \"/tmp/korbot-dosbox-abc123\"\n"
              "c:\n"
              "if not exist DUKE3D.EXE exit\n"
              "echo ran>d:\\STATUS.TXT\n"
              "DUKE3D.EXE -map KOR-BOT.MAP  /q2 /c1 /s1 /xKOR-BOT.CON /gKOR-BOT.GRP\n"
              "exit\n");
}

// rfind with position 0 matches only at the very start, so [ipx] must come before [autoexec]. The
// tunnel is opened after the check for the program, so a missing one opens none, and before the
// status line.
TEST(DosboxConfiguration, NetworkGameTurnsIpxOnAndOpensTheTunnel) {
    DosboxJob job = localJob();
    job.link.ipx = true;
    std::string text = platform::dosboxConfiguration(job);
    EXPECT_EQ(text.rfind("[ipx]\nipx=true\n[autoexec]\n", 0), 0u) << text;
    EXPECT_NE(text.find("if not exist DUKE3D.EXE exit\nipxnet connect 10.0.0.2\necho ran>d:\\STATUS.TXT\nDUKE3D.EXE -map"), std::string::npos)
        << text;
}

// The job asks for port 2. When the user's configuration claims that port, takeUserChoices sets
// serialPort to 0, which is what a false `oursStays` expects. With "modem" followed by "dummy" the
// last line decides and the port stays ours; a setting below the unknown [mine] still belongs to
// [serial].
TEST(UserConfiguration, ItsOwnSerialPortStaysAsDosboxReadsIt) {
    struct Case {
        const char* name;
        const char* configuration;
        bool oursStays;
    } cases[] = {
        {"none", "", true},
        {"dummy", "[serial]\nserial2=dummy\n", true},
        {"disabled", "[SERIAL]\r\nSerial2 = Disabled\r\n", true},
        {"modem", "[serial]\nserial2=modem listenport:23\n", false},
        {"blanks and case", "  [Serial]  \n  SERIAL2 =  NullModem port:5000\r\n", false},
        {"another port", "[serial]\nserial1=modem\n", true},
        {"the last line wins", "[serial]\nserial2=modem\nserial2=dummy\n", true},
        {"other section", "[dos]\nserial2=modem\n", true},
        {"unknown section goes on", "[serial]\n[mine]\nserial2=modem\n", false},
        {"commented", "[serial]\n# serial2=modem\n", true},
        {"in the autoexec", "[autoexec]\nserial2=modem\n", true},
    };
    for (const Case& c : cases) {
        DosboxJob job;
        job.link.serialPort = 2;
        job.link.serialSetting = "nullmodem port:2324";
        platform::takeUserChoices(job, c.configuration);
        EXPECT_EQ(job.link.serialPort == 2, c.oursStays) << c.name;
    }
}

// Where the user has IPX on, the generated text must not contain an [ipx] section of its own.
TEST(UserConfiguration, IpxTheUserTurnedOnStandsAndFalseIsOnlyDosboxsDefault) {
    for (const char* on : {"[ipx]\nipx=true\n", "[ipx]\nIPX = 1\n", "[ipx]\nipx=on\n"}) {
        DosboxJob job = localJob();
        job.link.ipx = true;
        platform::takeUserChoices(job, on);
        EXPECT_TRUE(job.userIpx) << on;
        EXPECT_EQ(platform::dosboxConfiguration(job).find("[ipx]"), std::string::npos) << on;
    }
    DosboxJob job = localJob();
    job.link.ipx = true;
    // UserConfiguration itself ends with ipx=true, but the false added after it is the last value
    // and decides. IPX then comes from our own section, while the user's two ipxnet commands
    // replace the one from localJob.
    platform::takeUserChoices(job, std::string("[ipx]\nipx=false\n") + UserConfiguration + "\n[ipx]\nipx=false\n");
    EXPECT_FALSE(job.userIpx);
    EXPECT_EQ(job.ipxnet, (std::vector<std::string>{"IPXNET connect 10.0.0.2", "ipxnet startserver"}));
    EXPECT_EQ(platform::dosboxConfiguration(job).rfind("[ipx]\nipx=true\n[autoexec]\n", 0), 0u);

    // link.ipx is false here, so takeUserChoices returns before it looks for ipxnet commands,
    // although UserConfiguration has two.
    DosboxJob modem;
    modem.link.serialPort = 2;
    modem.link.serialSetting = "modem listenport:2323";
    platform::takeUserChoices(modem, UserConfiguration);
    EXPECT_TRUE(modem.ipxnet.empty()) << "the tunnel is for network games only";
}

// A single % would make the batch reader put in a variable, so "100%" is written as "100%%", in
// the mount lines as well as in the command line. The blank in the path needs no more than the
// quotes.
TEST(DosboxConfiguration, DoublesEveryPercentAndRefusesUnquotablePaths) {
    DosboxJob job = localJob();
    job.statusDirectory = "/tmp/100% sure";
    job.commandLine = "DUKE3D.EXE %PATH% %1";
    std::string text = platform::dosboxConfiguration(job);
    EXPECT_NE(text.find("mount c \"/tmp/100%% sure/game\"\nmount d \"/tmp/100%% sure\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nDUKE3D.EXE %%PATH%% %%1\n"), std::string::npos) << text;

    // Only the private directory, from TMPDIR, is ever written out; DOSBox's batch reader would
    // drop the \x01 and mount /tmp/ab instead.
    for (const char* path : {"/tmp/\"quoted\"", "/tmp/a\nexit", "/tmp/a\x01b", "/tmp/a\tb", ""}) {
        job.statusDirectory = path;
        EXPECT_EQ(platform::dosboxConfiguration(job), "") << path;
    }
}

}  // namespace
