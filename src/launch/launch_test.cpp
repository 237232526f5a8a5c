#include "launch/launch.h"

#include "launch/stand_ins_testing.h"
#include "platform/terminal/console.h"
#include "platform/terminal/headless.h"
#include "settings/settings.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace headless = platform::headless;
using launch::testing::ProgramRun;
using launch::testing::recordedRuns;
using settings::value;
using Lines = std::vector<std::string>;

// ComPort and SetupVersion are here to be carried over to KOR-BOT.INI; PlayerName is the one value
// the launch changes.
const std::string GameConfig =
    "[Setup]\r\nSetupVersion = \"1.4\"\r\n\r\n[Comm Setup]\r\nComPort = 2\r\nPlayerName = \"Somebody\"\r\n";
// Most values differ from those the fixture's settings lead to, so a key that was changed can be
// told from one that was left alone.
const std::string CommitData =
    "[Commit]\r\n; the launcher's setup\r\nCOMMTYPE = 1\r\nNUMPLAYERS = 2\r\nSOCKETNUMBER = 34889\r\n"
    "INITSTRING = \"ATZ\"\r\nHANGUPSTRING = \"ATH0\"\r\nPHONENUMBER = \"\"\r\nCONNECTTYPE = 0\r\nUSETONE = 0\r\n"
    "COMPORT = 1\r\nIRQNUMBER = 4\r\nUARTADDRESS = 0x2f8\r\nPORTSPEED = 2400\r\nSHOWSTATS = 0\r\n";

class LaunchGame : public testing::Test {
protected:
    void SetUp() override {
        headless::start();
        // Settings are shared by the whole process, so they are reset before the values below are
        // set; otherwise an earlier test's changes would show through.
        settings::restoreDefaults();
        launch::testing::installStandIn("DUKE3D.EXE");
        launch::testing::installStandIn("COMMIT.EXE");
        scratch.write("DUKE3D.CFG", GameConfig);
        scratch.write("COMMIT.DAT", CommitData);
        settings::setSlotText(value(settings::PlayerNameSlot), "Duke");
        settings::setSlotText(value(settings::SocketSlot), "Default");
        settings::setSlotText(value(settings::PhoneSlot), "5551234");
        settings::setSlotText(value(settings::InitStringSlot), "ATZ&F");
        settings::setSlotText(value(settings::HangupStringSlot), "+++ATH0");
        settings::setSlotText(value(settings::ComPortSlot), "Default");
        // In lower case on purpose: only "Default" is turned into "~", while this text must reach
        // COMMIT.DAT as typed.
        settings::setSlotText(value(settings::IrqSlot), "default");
        settings::setSlotText(value(settings::UartSlot), "0x3f8");
        settings::setSlotText(value(settings::PortSpeedSlot), "9600");
        // Answering, which COMMIT.DAT writes as CONNECTTYPE = 1.
        value(settings::ConnectType) = 14;
        value(settings::ToneDialing) = 1;
        value(settings::NetPlayers) = 4;
        // With this difficulty the preset value counts, so the games here are started with "/s2".
        value(settings::Difficulty) = 1;
        value(settings::PresetMonsterDifficulty) = 2;
        value(settings::ModemJoke) = 0;
    }

    // Runs a multiplayer launch with one key at the prompt; gives what the screen said then.
    std::string launchWithPrompt() {
        std::string prompt;
        // The step stands before the key in the queue and so reads the row while the prompt is
        // still up; launchGame clears the screen as soon as it has the key.
        headless::pushStep([&] { prompt = headless::rowText(0); });
        headless::pushKeys({headless::Space});
        launch::launchGame();
        // Cuts the blanks that fill the row. On an empty row find_last_not_of gives npos, npos + 1
        // is 0, and the whole text goes.
        prompt.erase(prompt.find_last_not_of(' ') + 1);
        return prompt;
    }

    testing_support::ScratchDirectory scratch;
};

// Takes whole lines only, from one line end to the next: "COMPORT = 1" is not found in "COMPORT =
// 15". The first line of a file has no line end before it and is not found; in these files that is
// a section name or a blank line.
bool hasLine(const std::string& file, const std::string& line) {
    return file.find("\n" + line + "\r\n") != std::string::npos;
}

TEST_F(LaunchGame, LocalGameRunsTheGameAloneInTheGameDirectory) {
    value(settings::GameType) = 6;
    value(settings::PpBotCount) = 0;
    // Any colour but the plain one would do; it lets the check for 0x07 at the end show that the
    // launch set it back.
    platform::setAttribute(0x1F);
    launch::launchGame();
    std::vector<ProgramRun> runs = recordedRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].program, "DUKE3D.EXE");
    EXPECT_EQ(runs[0].arguments, (Lines{"-map", "KOR-BOT.MAP", "/q2", "/c1", "/s2", "/xKOR-BOT.CON", "/gKOR-BOT.GRP"}));
    // The scratch path is resolved first, so that a symbolic link in it does not make the two
    // differ.
    EXPECT_EQ(std::filesystem::path(runs[0].directory), std::filesystem::canonical(scratch.path()));
    EXPECT_EQ(scratch.read("COMMIT.DAT"), CommitData);
    EXPECT_EQ(scratch.read("DUKE3D.CFG"), GameConfig);
    // A local game needs no setup files, so no KOR-BOT.INI may appear in this list.
    EXPECT_EQ(launch::testing::gameDirectoryFiles(), (Lines{"COMMIT.DAT", "COMMIT.EXE", "DUKE3D.CFG", "DUKE3D.EXE"}));
    EXPECT_EQ(platform::currentAttribute(), 0x07);
    EXPECT_TRUE(headless::delays().empty()) << "no modem joke with the toggle off";
}

TEST_F(LaunchGame, ModemJokeOnlyBeforeALocalGame) {
    value(settings::ModemJoke) = 1;
    value(settings::GameType) = 6;
    launch::launchGame();
    // The delays are recorded and not waited for, so the whole joke can be added up here.
    EXPECT_EQ(headless::totalDelay(), 12800);
    EXPECT_EQ(headless::rowText(1).substr(0, 33), "KOR-BOT Device Driver Version 3.0");
    ASSERT_EQ(recordedRuns().size(), 1u);

    for (int16_t gameType : {7, 8, 9}) {
        // Clears the screen's record, which still holds the delays of the local game above; the
        // toggle itself stays on.
        headless::start();
        value(settings::GameType) = gameType;
        launchWithPrompt();
        EXPECT_TRUE(headless::delays().empty()) << "game type " << gameType;
    }
}

TEST_F(LaunchGame, DialGamesWriteTheSetupFilesThenAskForAKey) {
    struct Case {
        int16_t gameType;
        const char* commType;
    } cases[] = {{7, "2"}, {8, "1"}};
    for (const Case& c : cases) {
        // The round before has rewritten COMMIT.DAT, so this one starts again from the known text.
        scratch.write("COMMIT.DAT", CommitData);
        // Drops the record of the round before; the check for a single run below would otherwise
        // count it too.
        std::filesystem::remove_all(launch::testing::RecordFolder);
        launch::testing::installStandIn("COMMIT.EXE");
        value(settings::GameType) = c.gameType;
        EXPECT_EQ(launchWithPrompt(), "Press a key to start the modem/serial game...");
        std::vector<ProgramRun> runs = recordedRuns();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].program, "COMMIT.EXE");
        EXPECT_EQ(runs[0].arguments,
                  (Lines{"-SETUPFILE", "KOR-BOT.INI", "-MAP", "KOR-BOT.MAP", "/s2", "/xKOR-BOT.CON", "/gKOR-BOT.GRP"}));
        // The content as the launcher saw it while it ran, which also proves that the files were
        // written before it was started.
        const std::string& ini = runs[0].seen["KOR-BOT.INI"];
        EXPECT_TRUE(hasLine(ini, "PlayerName = \"Duke\"")) << ini;
        EXPECT_TRUE(hasLine(ini, "SetupVersion = \"1.4\"")) << ini;
        const std::string& commit = runs[0].seen["COMMIT.DAT"];
        // Three ways a value can go: "Default" becomes "~" for COMPORT, the settings' own texts
        // are copied, and SOCKETNUMBER, NUMPLAYERS and SHOWSTATS stay as they were. NUMPLAYERS
        // keeps its 2 although the settings say 4, since that count is for network games.
        for (const std::string& line :
             {"COMMTYPE = " + std::string(c.commType), std::string("CONNECTTYPE = 1"), std::string("INITSTRING = \"ATZ&F\""),
              std::string("HANGUPSTRING = \"+++ATH0\""), std::string("COMPORT = ~"), std::string("IRQNUMBER = default"),
              std::string("UARTADDRESS = 0x3f8"), std::string("PORTSPEED = 9600"), std::string("USETONE = 1"),
              std::string("PHONENUMBER = \"5551234\""), std::string("SOCKETNUMBER = 34889"),
              std::string("NUMPLAYERS = 2"), std::string("SHOWSTATS = 0")}) {
            EXPECT_TRUE(hasLine(commit, line)) << "game type " << c.gameType << " lacks " << line << " in\n" << commit;
        }
        EXPECT_EQ(scratch.read("DUKE3D.CFG"), GameConfig) << "the game's own file stays as it was";
    }
}

TEST_F(LaunchGame, NetworkGameSetsSocketTypeAndPlayersOnly) {
    value(settings::GameType) = 9;
    value(settings::FewerPackets) = 1;
    // More than the slot's capacity, as a settings file with all eight bytes of the field set
    // leaves it: only the first 8 characters count.
    std::strcpy(settings::slotOf(settings::SocketSlot), "1234567890");
    EXPECT_EQ(launchWithPrompt(), "Press a key to start searching for network-players...");
    std::vector<ProgramRun> runs = recordedRuns();
    ASSERT_EQ(runs.size(), 1u);
    // The empty word before the packet switch is dropped for a native program, while "/f4" itself
    // comes through.
    EXPECT_EQ(runs[0].arguments, (Lines{"-SETUPFILE", "KOR-BOT.INI", "-MAP", "KOR-BOT.MAP", "/s2", "/xKOR-BOT.CON", "/f4",
                                        "/gKOR-BOT.GRP"}));
    const std::string& commit = runs[0].seen["COMMIT.DAT"];
    // Of these, the first three come from the settings. The others must still hold the file's
    // values, although the settings have a different init string, phone number and connection
    // type.
    for (const char* line : {"SOCKETNUMBER = 12345678", "COMMTYPE = 3", "NUMPLAYERS = 4", "COMPORT = 1", "IRQNUMBER = 4",
                             "INITSTRING = \"ATZ\"", "PHONENUMBER = \"\"", "CONNECTTYPE = 0"}) {
        EXPECT_TRUE(hasLine(commit, line)) << "lacks " << line << " in\n" << commit;
    }
    EXPECT_TRUE(hasLine(runs[0].seen["KOR-BOT.INI"], "PlayerName = \"Duke\""));
}

TEST_F(LaunchGame, DefaultSocketIsTheLaunchersOwn) {
    value(settings::GameType) = 9;
    launchWithPrompt();
    // The fixture's socket setting is "Default", which is written as "~" and replaces the 34889 of
    // the file.
    EXPECT_TRUE(hasLine(scratch.read("COMMIT.DAT"), "SOCKETNUMBER = ~"));
}

TEST_F(LaunchGame, KeysTheFilesLackAreNotAdded) {
    scratch.write("COMMIT.DAT", "[Commit]\r\nCOMMTYPE = 1\r\nCOMPORT = 1\r\n");
    scratch.write("DUKE3D.CFG", "[Comm Setup]\r\nComPort = 2\r\n");
    value(settings::GameType) = 7;
    launchWithPrompt();
    // The two keys present are changed and none is added, though the settings hold values for many
    // more. The blank line at the top comes from the writer, which puts one before the section.
    EXPECT_EQ(scratch.read("COMMIT.DAT"), "\r\n[Commit]\r\nCOMMTYPE = 2\r\nCOMPORT = ~\r\n");
    // No PlayerName line appears, as the game's file had none to change.
    EXPECT_EQ(scratch.read("KOR-BOT.INI"), "\r\n[Comm Setup]\r\nComPort = 2\r\n");
}

TEST_F(LaunchGame, AnExtendedKeyAtThePromptIsTakenWhole) {
    value(settings::GameType) = 8;
    // Puts two codes in the queue. A prompt that read just one would leave the other for the game,
    // and the count below would be 1.
    headless::pushExtended(headless::Up);
    launch::launchGame();
    EXPECT_EQ(headless::pendingKeys(), 0u);
    EXPECT_EQ(recordedRuns().size(), 1u);
}

TEST_F(LaunchGame, UnknownGameTypeRunsNothing) {
    // The nearest values on each side of the valid range, 6 to 9. No key is queued, because the
    // launch must end before any prompt.
    for (int16_t gameType : {5, 10}) {
        value(settings::GameType) = gameType;
        launch::launchGame();
    }
    EXPECT_TRUE(recordedRuns().empty());
    EXPECT_EQ(scratch.read("COMMIT.DAT"), CommitData);
}

// COMMIT.EXE as a DOS program, with a dosbox on PATH that runs nothing and a HOME whose DOSBox
// configuration the test writes: what the launch prepares for DOSBox shows, nothing runs.
class DosboxLauncher : public LaunchGame {
protected:
    void SetUp() override {
        // First, because it installs a native COMMIT.EXE, which the next line has to overwrite.
        LaunchGame::SetUp();
        // "MZ" marks a DOS executable, and the zeros fill it up to 64 bytes. They are made by the
        // string's constructor, as a literal would end at its first zero.
        scratch.write("COMMIT.EXE", "MZ" + std::string(62, '\0'));
        std::filesystem::create_directories("BIN");
        std::filesystem::create_directories("HOME/.dosbox");
        // An empty script: it succeeds but never writes the status file, from which the launch
        // concludes that the program did not start.
        scratch.write("BIN/dosbox", "#!/bin/sh\n");
        // The owner needs the right to execute it, or the search through PATH would not accept it
        // as a program.
        std::filesystem::permissions("BIN/dosbox", std::filesystem::perms::owner_all);
        // Has to happen before the variables are overwritten below.
        for (const char* name : {"PATH", "HOME", "XDG_STATE_HOME"}) {
            saved_.emplace_back(name, std::getenv(name) ? std::getenv(name) : "");
        }
        // BIN is the whole PATH, so a DOSBox installed on this computer cannot be found and
        // started.
        setenv("PATH", (scratch.path() / "BIN").c_str(), 1);
        // The user's DOSBox configuration is looked up under HOME; this way a test sees none but
        // the one it writes.
        setenv("HOME", (scratch.path() / "HOME").c_str(), 1);
        setenv("XDG_STATE_HOME", (scratch.path() / "STATE").c_str(), 1);
    }
    // The environment belongs to the whole process, and later tests would otherwise look in a
    // scratch directory that is gone.
    void TearDown() override {
        for (const auto& [name, text] : saved_) setenv(name.c_str(), text.c_str(), 1);
    }

    // The prompt's first and third rows. The launcher never gets to run in this dosbox, which
    // the error box after the prompt says: a key for each.
    std::pair<std::string, std::string> prompt() {
        std::string first, note;
        // Both rows are read in one step before the first Space, as that key clears the screen.
        headless::pushStep([&] {
            first = headless::rowText(0);
            note = headless::rowText(2);
        });
        headless::pushKeys({headless::Space, headless::Space});
        launch::launchGame();
        // A third row without a note is all blanks and becomes an empty text, which the tests
        // compare with "".
        for (std::string* row : {&first, &note}) row->erase(row->find_last_not_of(' ') + 1);
        return {first, note};
    }

    std::vector<std::pair<std::string, std::string>> saved_;
};

// COM1's standard resources are 0x3F8 and IRQ 4. Row one names nothing else, so its texts are kept
// and there is no note. The others name IRQ 5, 0x2F8 or 0x2e8: both values are then replaced by
// the standard ones, and the note says so. A modem's phone number is rewritten as host:port when
// it is an address; "911" and the serial game's number stay as typed.
TEST_F(DosboxLauncher, ModemDialsTheAddressWithItsPortAndFindsThePortWhereDosboxHasIt) {
    struct Case {
        int16_t gameType;
        const char* phone;
        const char* irq;
        const char* uart;
        const char* phoneLine;
        const char* irqLine;
        const char* uartLine;
        const char* note;
    } cases[] = {
        // COMMIT.DAT's COMPORT is 1: "Default" means COM1.
        {7, "192168001005", "Default", "0x3f8", "PHONENUMBER = \"192.168.1.5:2323\"", "IRQNUMBER = ~",
         "UARTADDRESS = 0x3f8", ""},
        {7, "duke.lan:4000", "5", "Default", "PHONENUMBER = \"duke.lan:4000\"", "IRQNUMBER = 4", "UARTADDRESS = 0x3F8",
         "DOSBox emulates COM1 at 0x3F8, IRQ 4."},
        {7, "911", "4", "0x2F8", "PHONENUMBER = \"911\"", "IRQNUMBER = 4", "UARTADDRESS = 0x3F8",
         "DOSBox emulates COM1 at 0x3F8, IRQ 4."},
        {8, "192168001005", "Default", "0x2e8", "PHONENUMBER = \"192168001005\"", "IRQNUMBER = 4",
         "UARTADDRESS = 0x3F8", "DOSBox emulates COM1 at 0x3F8, IRQ 4."},
    };
    for (const Case& c : cases) {
        // Needed in each round: the launch leaves COMPORT as "~", and "Default" would then mean
        // COM2, with other resources and another note.
        scratch.write("COMMIT.DAT", CommitData);
        value(settings::GameType) = c.gameType;
        settings::setSlotText(value(settings::PhoneSlot), c.phone);
        settings::setSlotText(value(settings::IrqSlot), c.irq);
        settings::setSlotText(value(settings::UartSlot), c.uart);
        auto [first, note] = prompt();
        EXPECT_EQ(first, "Press a key to start the modem/serial game...");
        EXPECT_EQ(note, c.note) << c.phone;
        std::string commit = scratch.read("COMMIT.DAT");
        for (const char* line : {c.phoneLine, c.irqLine, c.uartLine, "COMPORT = ~"}) {
            EXPECT_TRUE(hasLine(commit, line)) << c.phone << " lacks " << line << " in\n" << commit;
        }
    }
}

// The counterpart of the DOSBox test above: IRQ 5 and the 12-digit number would both be rewritten
// there, and a native launcher has to get them unchanged.
TEST_F(LaunchGame, NativeLauncherGetsThePhoneNumberAndResourcesAsTyped) {
    value(settings::GameType) = 7;
    settings::setSlotText(value(settings::PhoneSlot), "192168001005");
    settings::setSlotText(value(settings::IrqSlot), "5");
    std::string note;
    // Queued ahead of the step and the key that launchWithPrompt adds, so it reads the third row
    // at the same prompt.
    headless::pushStep([&] { note = headless::rowText(2); });
    launchWithPrompt();
    // The row is not trimmed here: 80 blanks are a full row without a note.
    EXPECT_EQ(note, std::string(80, ' '));
    std::string commit = scratch.read("COMMIT.DAT");
    EXPECT_TRUE(hasLine(commit, "PHONENUMBER = \"192168001005\"")) << commit;
    EXPECT_TRUE(hasLine(commit, "IRQNUMBER = 5")) << commit;
}

// Each row is launched twice: without a user configuration, when the note must tell of our tunnel
// or the lack of one, and with the user's own ipxnet line, when the third row must stay empty.
TEST_F(DosboxLauncher, NetworkPromptSaysWhetherDosboxHostsJoinsOrHasNoTunnel) {
    struct Case {
        int16_t connectType;
        const char* phone;
        const char* note;
    } cases[] = {
        {14, "911", "DOSBox hosts the IPX network on UDP port 2130."},
        {13, "localhost", "DOSBox joins the IPX network at localhost:2130."},
        {13, "192168001005:213", "DOSBox joins the IPX network at 192.168.1.5:213."},
        {15, "localhost", "DOSBox has no IPX tunnel: see man korbot-setup."},
    };
    value(settings::GameType) = 9;
    for (const Case& c : cases) {
        value(settings::ConnectType) = c.connectType;
        settings::setSlotText(value(settings::PhoneSlot), c.phone);
        // Takes away the file the previous row wrote, which would silence the note. In the first
        // row there is none, and remove just returns false.
        std::filesystem::remove("HOME/.dosbox/dosbox-0.74-3.conf");
        EXPECT_EQ(prompt(), std::make_pair(std::string("Press a key to start searching for network-players..."),
                                           std::string(c.note)));
        // The user's own tunnel goes unremarked.
        scratch.write("HOME/.dosbox/dosbox-0.74-3.conf", "[ipx]\nipx=true\n[autoexec]\nipxnet connect 10.0.0.2\n");
        EXPECT_EQ(prompt().second, "") << c.note;
    }
}

// A dosbox that starts the program as far as the status file and logs what DOSBox 0.74-3 logs
// when ipxnet finds no server; the box after the game says so to a player who joins.
TEST_F(DosboxLauncher, JoiningPlayerIsToldWhenDosboxReachedNoServer) {
    struct Case {
        int16_t connectType;
        const char* logLine;
        const char* box;  // nullptr: no box
    } cases[] = {
        {13, "Timeout connecting to server at localhost", "DOSBox could not join the IPX network at localhost:2130."},
        {13, "IPX: Unable resolve connection to server", "DOSBox could not join the IPX network at localhost:2130."},
        {13, "IPX: Connected to server.  IPX address is 127:0:0:1:168:15", nullptr},
        {14, "Timeout connecting to server at localhost", nullptr},  // the host's own tunnel is not ours to judge
    };
    value(settings::GameType) = 9;
    settings::setSlotText(value(settings::PhoneSlot), "localhost");
    // The fake dosbox is written anew for each row. Its loop runs to the last argument, and the
    // directory of that path is where STATUS.TXT is expected; the log line goes to its standard
    // output.
    for (const Case& c : cases) {
        // A row without a box leaves its second Space in the queue, and it would answer the next
        // row's prompt.
        headless::start();
        value(settings::ConnectType) = c.connectType;
        // Our configuration is the last argument, in the private directory that is drive D:.
        scratch.write("BIN/dosbox", std::string("#!/bin/sh\nfor conf; do :; done\necho ran >\"${conf%/*}/STATUS.TXT\"\n") +
                                        "echo '" + c.logLine + "'\n");
        std::string box;
        headless::pushKeys({headless::Space});
        // Runs after the prompt's key and before the one that closes the box. Row 11, counted from
        // 0, is the middle row of a box drawn from row 10 to 14 counted from 1.
        headless::pushStep([&] { box = headless::rowText(11, 6, 74); });
        headless::pushKeys({headless::Space});
        launch::launchGame();
        if (c.box != nullptr) {
            // Looks for the message inside the row, since the box centres or pads it within its
            // width.
            EXPECT_NE(box.find(c.box), std::string::npos) << c.logLine << ": " << box;
            EXPECT_EQ(headless::pendingKeys(), 0u);
        } else {
            EXPECT_EQ(headless::pendingKeys(), 1u) << c.logLine << ": no box takes the second key";
        }
    }
}

// The long number shows the cut: the fixed words take 32 characters, and with 20 digits that makes
// 52, more than the 49 the box holds. So 49 - 32 - 3 = 14 digits are kept and "..." follows.
TEST_F(DosboxLauncher, OnlyADialingGameChecksItsPhoneNumber) {
    struct Case {
        int16_t gameType;
        int16_t connectType;
        const char* phone;
        const char* message;  // nullptr: dialable
    } cases[] = {
        {7, 13, "911", "Phone Number 911 is not an address."},
        {8, 13, "my host", "Phone Number my host is not an address."},
        {7, 13, "12345678901234567890", "Phone Number 12345678901234... is not an address."},
        {7, 13, "10.0.0.2", nullptr},
        {7, 14, "911", nullptr},
        {8, 15, "911", nullptr},
        {9, 13, "911", "Phone Number 911 is not an address."},
        {9, 13, "localhost:213", nullptr},
        {9, 14, "911", nullptr},
    };
    for (const Case& c : cases) {
        headless::start();
        value(settings::GameType) = c.gameType;
        value(settings::ConnectType) = c.connectType;
        settings::setSlotText(value(settings::PhoneSlot), c.phone);
        std::string box;
        // A key is queued only where a box is expected. A dialable number must return without
        // asking for one.
        if (c.message != nullptr) {
            headless::pushStep([&] { box = headless::rowText(11, 16, 64); });
            headless::pushKeys({headless::Space});
        }
        EXPECT_EQ(launch::phoneNumberDialable(), c.message == nullptr) << c.phone;
        if (c.message != nullptr) {
            EXPECT_NE(box.find(c.message), std::string::npos) << box;
            // Nothing left over means that the box was really shown and took its key.
            EXPECT_EQ(headless::pendingKeys(), 0u);
        }
    }
    // A network game through the user's own ipxnet lines dials nothing of ours.
    scratch.write("HOME/.dosbox/dosbox-0.74-3.conf", "[autoexec]\nipxnet connect 10.0.0.2\n");
    value(settings::GameType) = 9;
    EXPECT_TRUE(launch::phoneNumberDialable());

    // A native launcher dials whatever it is given.
    launch::testing::installStandIn("COMMIT.EXE");
    value(settings::GameType) = 7;
    value(settings::ConnectType) = 13;
    settings::setSlotText(value(settings::PhoneSlot), "911");
    EXPECT_TRUE(launch::phoneNumberDialable());
}

TEST_F(LaunchGame, RealLauncherFilesKeepEverythingElse) {
    auto real = testing_support::realDataDirectory();
    // The test depends on files that are not on every computer; without them it is skipped and
    // does not fail.
    if (real.empty()) GTEST_SKIP() << "no real game files";
    std::filesystem::copy_file(real / "commit" / "sementsul_mydisk__COMMIT.DAT", "COMMIT.DAT",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(real / "cfg" / "sementsul_mydisk__DUKE3D.CFG", "DUKE3D.CFG",
                               std::filesystem::copy_options::overwrite_existing);
    // copy_file copies the permissions too, and a read-only original would give a COMMIT.DAT that
    // cannot be written. DUKE3D.CFG is only read and needs no such change.
    std::filesystem::permissions("COMMIT.DAT", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    value(settings::GameType) = 9;
    launchWithPrompt();
    std::string commit = scratch.read("COMMIT.DAT");
    // The first three lines are what a network launch sets. The other three stand for the rest of
    // the file, which has to come through reading and writing unchanged.
    for (const char* line : {"COMMTYPE = 3", "NUMPLAYERS = 4", "SOCKETNUMBER = ~", "LAUNCHNAME = \"DUKE3D.EXE\"",
                             "HANGUPSTRING = \"ATH0=0\"", "VECTOR = ~"}) {
        EXPECT_TRUE(hasLine(commit, line)) << "lacks " << line << " in\n" << commit;
    }
    EXPECT_TRUE(hasLine(scratch.read("KOR-BOT.INI"), "PlayerName = \"Duke\""));
}

}  // namespace
