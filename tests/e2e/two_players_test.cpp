// Two players for real: two launches from two game directories, each in its own terminal with its
// own DOSBox, linked by DOSBox's emulated modem or null-modem cable over loopback. COMMIT.EXE in
// both is our own DOS program (tests/fixtures/serial_peer), which dials or answers as COMMIT.DAT
// says, sends a line naming its side and keeps the line it hears in HEARD.TXT. Both run in a
// private network namespace, so the fixed TCP ports are ours.
#include "e2e/setup_session.h"

#include "platform/processes/dosbox.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* Nsenter = "/usr/bin/nsenter";
constexpr const char* HeardName = "HEARD.TXT";

bool writeText(const char* path, const char* text) {
    int file = open(path, O_WRONLY | O_CLOEXEC);
    if (file < 0) return false;
    bool written = write(file, text, strlen(text)) == static_cast<ssize_t>(strlen(text));
    return close(file) == 0 && written;
}

// A user and network namespace with loopback up, held open by a child that sleeps in it.
// Programs enter it through nsenter.
class PrivateNetwork {
public:
    PrivateNetwork() {
        int report[2];
        if (pipe2(report, O_CLOEXEC) != 0) {
            why_ = "no pipe";
            return;
        }
        char uidMap[64], gidMap[64];
        std::snprintf(uidMap, sizeof uidMap, "%u %u 1\n", getuid(), getuid());
        std::snprintf(gidMap, sizeof gidMap, "%u %u 1\n", getgid(), getgid());
        holder_ = fork();
        if (holder_ == 0) {
            close(report[0]);
            const char* step = "unshare";
            bool made = unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0;
            if (made) {
                step = "the id maps";
                made = writeText("/proc/self/setgroups", "deny") && writeText("/proc/self/uid_map", uidMap) &&
                       writeText("/proc/self/gid_map", gidMap);
            }
            if (made) {
                step = "loopback";
                int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
                ifreq request{};
                std::strcpy(request.ifr_name, "lo");
                made = sock >= 0 && ioctl(sock, SIOCGIFFLAGS, &request) == 0;
                request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
                made = made && ioctl(sock, SIOCSIFFLAGS, &request) == 0;
            }
            char answer[128];
            std::snprintf(answer, sizeof answer, "%s%s%s", made ? "" : step, made ? "" : ": ", made ? "" : strerror(errno));
            ssize_t ignored = write(report[1], answer, strlen(answer) + 1);
            (void)ignored;
            if (!made) _exit(1);
            for (;;) pause();
        }
        close(report[1]);
        char answer[128] = "no namespace holder";
        if (holder_ > 0 && read(report[0], answer, sizeof answer - 1) <= 0) std::strcpy(answer, "the holder died");
        close(report[0]);
        why_ = answer;
        if (!why_.empty()) why_ = "network namespaces cannot be made here (" + why_ + ")";
        if (why_.empty() && access(Nsenter, X_OK) != 0) why_ = std::string(Nsenter) + " is missing";
    }

    ~PrivateNetwork() {
        if (holder_ <= 0) return;
        kill(holder_, SIGKILL);
        waitpid(holder_, nullptr, 0);
    }

    // Empty when the namespace stands; else why not.
    const std::string& why() const { return why_; }

    std::vector<std::string> enter(const std::vector<std::string>& command) const {
        std::vector<std::string> words{Nsenter, "--target", std::to_string(holder_), "--user", "--net",
                                       "--preserve-credentials", "--"};
        words.insert(words.end(), command.begin(), command.end());
        return words;
    }

    // A TCP socket of the namespace listens on `port`.
    bool listening(int port) const {
        std::ifstream table("/proc/" + std::to_string(holder_) + "/net/tcp");
        char wanted[16];
        std::snprintf(wanted, sizeof wanted, ":%04X", port);
        std::string local, remote, state, line;
        std::getline(table, line);
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot;
            fields >> slot >> local >> remote >> state;
            if (local.size() > 5 && local.compare(local.size() - 5, 5, wanted) == 0 && state == "0A") return true;
        }
        return false;
    }

private:
    pid_t holder_ = -1;
    std::string why_;
};

std::map<std::string, std::string> contents(const GameDirectory& game) {
    std::map<std::string, std::string> files;
    for (const std::string& name : game.names()) {
        if (name != "KOR-BOT.SET" && name != HeardName) files[name] = game.read(name);
    }
    return files;
}

enum class Link { Modem, NullModem };

struct Player {
    GameDirectory game;
    testing_support::ScratchDirectory own;  // HOME, TMPDIR and the state directory
    std::map<std::string, std::string> before;
    std::unique_ptr<TerminalSession> session;
};

class TwoPlayers : public ::testing::Test {
protected:
    void SetUp() override {
        dosbox_ = platform::findDosbox();
        if (dosbox_.empty()) GTEST_SKIP() << "dosbox is not installed";
        if (std::string(KORBOT_SERIAL_PEER).empty()) GTEST_SKIP() << "nasm is not installed";
        network_ = std::make_unique<PrivateNetwork>();
        if (!network_->why().empty()) GTEST_SKIP() << network_->why();
    }

    SessionOptions optionsFor(Player& player) const {
        for (const char* folder : {"home", "tmp", "state", "bin"}) fs::create_directory(player.own.path() / folder);
        // Never DOSBox without a timeout: a side that waits for ever would hang the test.
        player.own.write("bin/dosbox",
                         "#!/bin/sh\nexec timeout -k 5 90 \"" + fs::absolute(dosbox_).string() + "\" \"$@\"\n");
        fs::permissions(player.own.path() / "bin/dosbox", fs::perms::owner_all);
        SessionOptions options;
        options.environment = {"PATH=" + (player.own.path() / "bin").string() + ":" + std::getenv("PATH"),
                               "HOME=" + (player.own.path() / "home").string(),
                               "TMPDIR=" + (player.own.path() / "tmp").string(),
                               "XDG_STATE_HOME=" + (player.own.path() / "state").string(),
                               "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
        return options;
    }

    // From the main menu: the game type, the connection type (0 dialing, 1 answering) and the
    // phone number, all through the menus; then the launch, up to its prompt, and a key.
    void launch(Player& player, Link link, int connectType, const std::string& phoneNumber) {
        std::ifstream peer(KORBOT_SERIAL_PEER, std::ios::binary);
        player.game.write("COMMIT.EXE", std::string(std::istreambuf_iterator<char>(peer), {}));
        player.before = contents(player.game);
        player.session = std::make_unique<TerminalSession>(player.game.path(), network_->enter({KORBOT_SETUP_PROGRAM}),
                                                           optionsFor(player));
        TerminalSession& s = *player.session;
        ASSERT_TRUE(waitForMainMenu(s)) << s.screenText();

        pressDown(s, 3);
        ASSERT_NO_FATAL_FAILURE(chooseGameType(s, 12, "Modem Game"));
        ASSERT_TRUE(waitForHighlight(s, 20, 12, "Setup COM Port")) << s.screenText();
        pressDown(s, 2);
        ASSERT_TRUE(waitForHighlight(s, 20, 14, "Connection Type")) << s.screenText();
        s.pressKey(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.waitForText("Already Connected")) << s.screenText();
        s.pressKey(VTERM_KEY_HOME);
        pressDown(s, connectType);
        s.pressKey(VTERM_KEY_ENTER);
        const char* mode = connectType == 0 ? "Connection Type ( Dialing Mode )" : "Connection Type ( Answering Mode )";
        ASSERT_TRUE(s.waitForRowText(8, mode)) << s.screenText();
        s.pressKey(VTERM_KEY_DOWN);
        ASSERT_TRUE(waitForHighlight(s, 20, 15, "Change Phone Number")) << s.screenText();
        s.pressKey(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.waitForText("Enter Phone Number")) << s.screenText();
        for (int i = 0; i < 20; ++i) s.pressKey(VTERM_KEY_BACKSPACE);
        s.typeText(phoneNumber);
        s.pressKey(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.waitForRowText(9, "Phone Number ( " + phoneNumber + " )")) << s.screenText();
        s.pressKey(VTERM_KEY_ESCAPE);
        ASSERT_TRUE(s.waitForRowText(8, "Game Type ( Modem )")) << s.screenText();
        if (link == Link::NullModem) {
            ASSERT_NO_FATAL_FAILURE(chooseGameType(s, 13, "Serial Game"));
            ASSERT_TRUE(s.waitForText("Setup Serial Game")) << s.screenText();
            s.pressKey(VTERM_KEY_ESCAPE);
            ASSERT_TRUE(s.waitForRowText(8, "Game Type ( Serial )")) << s.screenText();
        }
        pressDown(s, 2);
        ASSERT_TRUE(waitForHighlight(s, 24, 15, "Save & Launch KOR-BOT")) << s.screenText();
        s.pressKey(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.waitForRowText(0, "Press a key to start the modem/serial game...")) << s.screenText();
        EXPECT_EQ(s.rowText(2).find_first_not_of(' '), std::string::npos) << "no note: COM2 is standard\n"
                                                                          << s.screenText();
        s.typeText(" ");
    }

    // From the highlight on the main menu's "Game type": the game type shown at `row` of the list.
    static void chooseGameType(TerminalSession& s, int row, const std::string& label) {
        ASSERT_TRUE(waitForHighlight(s, 24, 13, "Game type")) << s.screenText();
        s.pressKey(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.waitForText("Network Game")) << s.screenText();
        s.pressKey(VTERM_KEY_HOME);
        pressDown(s, row - 11);
        ASSERT_TRUE(waitForHighlight(s, 27, row, label)) << s.screenText();
        s.pressKey(VTERM_KEY_ENTER);
    }

    bool waitUntilListening(int port) {
        TerminalSession& s = *answering_.session;
        for (auto end = std::chrono::steady_clock::now() + DefaultTimeout; std::chrono::steady_clock::now() < end;) {
            if (network_->listening(port)) return true;
            if (s.waitForExit(std::chrono::milliseconds(100))) return false;
        }
        return false;
    }

    void waitForBoth() {
        TerminalSession& a = *answering_.session;
        TerminalSession& d = *dialing_.session;
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
             std::chrono::steady_clock::now() < end && !(a.exited() && d.exited());) {
            a.waitForExit(std::chrono::milliseconds(100));
            d.waitForExit(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(a.exited()) << a.screenText();
        ASSERT_TRUE(d.exited()) << d.screenText();
        EXPECT_EQ(a.exitCode(), 0) << a.screenText();
        EXPECT_EQ(d.exitCode(), 0) << d.screenText();
    }

    static std::string heard(const Player& player) {
        return player.game.exists(HeardName) ? player.game.read(HeardName) : "(nothing)";
    }

    // What DOSBox said, for a side that did not connect.
    static std::string dosboxLog(const Player& player) {
        fs::path log = player.own.path() / "state/korbot-setup/dosbox.log";
        return fs::exists(log) ? "DOSBox said:\n" + player.own.read("state/korbot-setup/dosbox.log") : "no DOSBox log";
    }

    void play(Link link, const std::string& phoneNumber, int port) {
        ASSERT_NO_FATAL_FAILURE(launch(answering_, link, 1, "911"));
        ASSERT_TRUE(waitUntilListening(port)) << "nothing listens on " << port << "\n" << answering_.session->screenText();
        ASSERT_NO_FATAL_FAILURE(launch(dialing_, link, 0, phoneNumber));
        ASSERT_NO_FATAL_FAILURE(waitForBoth());

        EXPECT_EQ(heard(answering_), "#HELLO FROM THE DIALING SIDE") << dosboxLog(answering_);
        EXPECT_EQ(heard(dialing_), "#HELLO FROM THE ANSWERING SIDE") << dosboxLog(dialing_);
        for (Player* player : {&answering_, &dialing_}) {
            EXPECT_EQ(contents(player->game), player->before) << player->game.listing();
            expectTerminalRestored(*player->session);
        }
    }

    std::string dosbox_;
    std::unique_ptr<PrivateNetwork> network_;
    Player answering_;
    Player dialing_;
};

// The 12-digit form, which DOSBox itself would dial on TCP port 23.
TEST_F(TwoPlayers, ModemsConnectWhenOneAnswersAndTheOtherDialsItsAddress) {
    play(Link::Modem, "127000000001", 2323);
}

TEST_F(TwoPlayers, NullModemCableConnectsToTheAnsweringSide) {
    play(Link::NullModem, "localhost", 2324);
}

}  // namespace
}  // namespace e2e
