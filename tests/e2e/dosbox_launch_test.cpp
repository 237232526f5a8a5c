// "Save & Launch KOR-BOT" into DOSBox for real: the game and its launcher are our own tiny DOS
// program, which records the command tail DOS handed it. DOSBox runs without a display or a sound
// card, with a HOME and a TMPDIR of its own, behind a timeout.
#include "e2e/setup_session.h"

#include "fixtures/com_image/com_image.h"
#include "platform/processes/dosbox.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace e2e {
namespace {

namespace fs = std::filesystem;
using fixtures::TailRecorder;

// As DOS stores a tail in the program's PSP: its length, the tail, a carriage return.
std::string tailRecord(const std::string& tail) {
    return static_cast<char>(tail.size()) + tail + '\r';
}

class DosboxLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        std::string dosbox = platform::findDosbox();
        if (dosbox.empty()) GTEST_SKIP() << "dosbox is not installed";
        for (const char* folder : {"home", "tmp", "bin"}) fs::create_directory(work_.path() / folder);
        // Never DOSBox without a timeout: a DOS program that does not end would hang the test.
        work_.write("bin/dosbox", "#!/bin/sh\nexec timeout -k 5 60 \"" + fs::absolute(dosbox).string() + "\" \"$@\"\n");
        fs::permissions(work_.path() / "bin/dosbox", fs::perms::owner_all);
        options_.environment = {"PATH=" + (work_.path() / "bin").string() + ":" + std::getenv("PATH"),
                                "HOME=" + home().string(), "TMPDIR=" + (work_.path() / "tmp").string(),
                                "XDG_STATE_HOME=" + (work_.path() / "state").string(),
                                "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    }

    fs::path home() const { return work_.path() / "home"; }

    // Launches from the main menu after `chooseGame` and waits until the program has ended;
    // `prompt` and `note`: the first and third rows of the prompt before the launcher.
    void launch(const GameDirectory& game, void (*chooseGame)(TerminalSession&), const char* prompt = nullptr,
                const char* note = nullptr) {
        session_ = game.start(options_);
        TerminalSession& s = *session_;
        ASSERT_TRUE(waitForMainMenu(s)) << s.screenText();
        ASSERT_NO_FATAL_FAILURE(chooseGame(s));
        s.pressKey(VTERM_KEY_ENTER);
        if (prompt != nullptr) {
            ASSERT_TRUE(s.waitForRowText(0, prompt)) << s.screenText();
            if (note != nullptr) {
                EXPECT_TRUE(s.waitForRowText(2, note)) << s.screenText();
            }
            s.typeText(" ");
        }
        ASSERT_TRUE(s.waitForExit()) << s.screenText();
        EXPECT_EQ(s.exitCode(), 0) << s.screenText();
    }

    // DOSBox touched neither HOME nor left its private files in TMPDIR; what it said is in its
    // log, not on the terminal.
    void expectNothingOutsideTheGame() const {
        EXPECT_TRUE(fs::is_empty(home()));
        EXPECT_TRUE(fs::is_empty(work_.path() / "tmp"));
        std::string log = work_.read("state/korbot-setup/dosbox.log");
        EXPECT_NE(log.find("DOSBox"), std::string::npos) << log;
        EXPECT_FALSE(session_->screenContains("DOSBox")) << session_->screenText();
    }

    testing_support::ScratchDirectory work_;
    SessionOptions options_;
    std::unique_ptr<TerminalSession> session_;
};

TEST_F(DosboxLaunch, LocalGameGetsExactlyItsTailAndTheTerminalIsRestored) {
    GameDirectory game;
    game.write("DUKE3D.EXE", TailRecorder::image());

    ASSERT_NO_FATAL_FAILURE(launch(game, [](TerminalSession& s) { turnJokeOffAndGoToLaunch(s); }));

    // The default settings: two players, no /a, skill 2 from the level-2 preset; the blank
    // argument for /a stays in the tail.
    EXPECT_EQ(game.read(TailRecorder::TailName),
              tailRecord(" -map KOR-BOT.MAP  /q2 /c1 /s2 /xKOR-BOT.CON /gKOR-BOT.GRP"));
    expectGeneratedFilesGone(game);
    expectTerminalRestored(*session_);
    expectNothingOutsideTheGame();
}

// From the main menu's first item: "Already Connected" in "Setup Modem Game", then a network
// game, then the highlight on "Save & Launch KOR-BOT".
void chooseAlreadyConnectedNetworkGame(TerminalSession& s) {
    pressDown(s, 3);
    ASSERT_NO_FATAL_FAILURE(chooseGameType(s, 12, "Modem Game"));
    ASSERT_NO_FATAL_FAILURE(chooseConnectionType(s, 2));
    s.pressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(s.waitForRowText(8, "Game Type ( Modem )")) << s.screenText();
    for (int i = 0; i < 3; ++i) s.pressKey(VTERM_KEY_UP);
    ASSERT_TRUE(waitForHighlight(s, MainMenuItemColumn, MainMenuFirstItemRow, "Bot Options")) << s.screenText();
    ASSERT_NO_FATAL_FAILURE(chooseNetworkGameAndGoToLaunch(s));
}

TEST_F(DosboxLaunch, NetworkGameGoesThroughTheLauncherAndCommitDatIsPutBack) {
    GameDirectory game;
    const std::string commitData = game.read("COMMIT.DAT");
    game.write("COMMIT.EXE", TailRecorder::image());

    // Already connected: no tunnel of ours, so no UDP port is taken beside other tests.
    ASSERT_NO_FATAL_FAILURE(launch(game, chooseAlreadyConnectedNetworkGame,
                                   "Press a key to start searching for network-players...",
                                   "DOSBox has no IPX tunnel: see man korbot-setup."));

    EXPECT_EQ(game.read(TailRecorder::TailName),
              tailRecord(" -SETUPFILE KOR-BOT.INI -MAP KOR-BOT.MAP /s2 /xKOR-BOT.CON   /gKOR-BOT.GRP"));
    EXPECT_EQ(game.read("COMMIT.DAT"), commitData);
    expectGeneratedFilesGone(game);
    expectTerminalRestored(*session_);
    expectNothingOutsideTheGame();
}

// DOSBox mounts a link in its private folder, so the game directory's path never reaches its
// configuration, where a double quote would end the mount command's argument.
TEST_F(DosboxLaunch, GameDirectoryPathMayHoldQuotesBlanksAndAnyLetter) {
    GameDirectory game("Duke \"Nukem\" 3D für alle");
    game.write("DUKE3D.EXE", TailRecorder::image());

    ASSERT_NO_FATAL_FAILURE(launch(game, [](TerminalSession& s) { turnJokeOffAndGoToLaunch(s); }));

    EXPECT_EQ(game.read(TailRecorder::TailName),
              tailRecord(" -map KOR-BOT.MAP  /q2 /c1 /s2 /xKOR-BOT.CON /gKOR-BOT.GRP"));
    expectGeneratedFilesGone(game);
    expectNothingOutsideTheGame();
}

}  // namespace
}  // namespace e2e
