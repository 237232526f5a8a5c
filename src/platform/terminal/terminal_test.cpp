#include "platform/terminal/terminal.h"

#include "platform/processes/process.h"
#include "platform/signals/launch_guard.h"
#include "platform/signals/temporaries.h"
#include "platform/terminal/console.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr char LeaveAlternateScreen[] = "\x1b[?1049l";
constexpr char EnterAlternateScreen[] = "\x1b[?1049h";

// A child process on a pseudo-terminal of 80 x 25. The test keeps the terminal's slave side
// open too, so that its modes can be read after the child has gone.
class PtyChild {
public:
    explicit PtyChild(const std::function<void()>& body) {
        winsize size = {};
        size.ws_col = 80;
        size.ws_row = 25;
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
        tcgetattr(slave_, &before_);
        pid_ = fork();
        if (pid_ == 0) {
            rlimit noCore = {0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            // A job a shell starts in the background inherits Ctrl-C and Ctrl-\ ignored, and
            // the console rightly keeps them so: the child plays a foreground program.
            for (int signal : {SIGINT, SIGQUIT}) std::signal(signal, SIG_DFL);
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            dup2(slave_, 0);
            dup2(slave_, 1);
            dup2(slave_, 2);
            ::close(master_);
            ::close(slave_);
            setenv("TERM", "xterm", 1);
            unsetenv("COLORTERM");
            body();
            _exit(0);
        }
    }

    ~PtyChild() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        ::close(master_);
        ::close(slave_);
    }

    // Reads the child's output until `marker` has appeared after `from`; false after 5 seconds.
    bool waitFor(const std::string& marker, std::size_t from = 0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (output_.find(marker, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            readSome(50);
        }
        return true;
    }

    // Waits for the child to stop or end, reading its output meanwhile so that it never blocks.
    int waitForState() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG | WUNTRACED) == pid_) {
                ended_ = !WIFSTOPPED(status);
                // What the terminal has not read yet may still be on its way.
                while (readSome(50)) {
                }
                return status;
            }
            if (std::chrono::steady_clock::now() > deadline) return -1;
            readSome(10);
        }
    }

    // False when nothing came within the time.
    bool readSome(int timeoutMs) {
        pollfd input = {master_, POLLIN, 0};
        if (poll(&input, 1, timeoutMs) <= 0) return false;
        char bytes[4096];
        ssize_t length = ::read(master_, bytes, sizeof bytes);
        if (length <= 0) return false;
        output_.append(bytes, static_cast<std::size_t>(length));
        return true;
    }

    termios modes() const {
        termios now;
        tcgetattr(slave_, &now);
        return now;
    }

    // Sets the terminal's size, as a window manager would; the child gets SIGWINCH.
    void resize(int columns, int rows) {
        winsize size = {};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &size);
    }

    void type(const std::string& bytes) {
        ssize_t written = ::write(master_, bytes.data(), bytes.size());
        ASSERT_EQ(written, static_cast<ssize_t>(bytes.size()));
    }

    // Waits until the child has read everything typed; false after 5 seconds.
    bool waitForInputTaken() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            int waiting = 0;
            if (ioctl(slave_, FIONREAD, &waiting) == 0 && waiting == 0) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            readSome(10);
        }
    }

    pid_t pid() const { return pid_; }
    const termios& before() const { return before_; }
    const std::string& output() const { return output_; }

private:
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    termios before_ = {};
    std::string output_;
};

bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag &&
           a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

bool rawModes(const termios& modes) {
    return (modes.c_lflag & (ICANON | ECHO)) == 0 && (modes.c_lflag & ISIG) != 0 && (modes.c_oflag & OPOST) == 0;
}

// The console in the child: a marker on the screen, then keys read for ever.
void showReadyAndWait() {
    std::string error;
    if (!openTerminal(error)) _exit(2);
    placeCursor(1, 1);
    writeText("READY");
    for (;;) readKey();
}

TEST(Terminal, EverySignalThatEndsTheProgramPutsTheTerminalBackAndRemovesTheTemporaries) {
    const int signals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV, SIGABRT,   SIGBUS,  SIGFPE,  SIGILL,
                           SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ,   SIGVTALRM, SIGPROF, SIGSYS,
                           SIGTRAP, SIGSTKFLT, SIGPWR, SIGIO,  SIGRTMIN, SIGRTMAX};
    testing_support::ScratchDirectory scratch;
    const std::filesystem::path file = scratch.path() / "KORBOT-TEMP";
    const std::filesystem::path directory = scratch.path() / "korbot-dosbox-TEMP";
    const std::filesystem::path inside = directory / "korbot.conf";
    for (int signal : signals) {
        SCOPED_TRACE(strsignal(signal));
        std::filesystem::create_directory(directory);
        for (const auto& path : {file, inside}) std::ofstream(path) << "made by the program";
        PtyChild child([&] {
            registerTemporary(directory.c_str(), true);
            registerTemporary(file.c_str());
            registerTemporary(inside.c_str());
            showReadyAndWait();
        });
        ASSERT_TRUE(child.waitFor("READY"));
        EXPECT_TRUE(rawModes(child.modes()));
        kill(child.pid(), signal);
        int status = child.waitForState();
        EXPECT_TRUE(sameModes(child.modes(), child.before()));
        EXPECT_NE(child.output().find(LeaveAlternateScreen), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_FALSE(std::filesystem::exists(directory));
        // The signal still ends the program; the sanitizers report the crash signals their own way.
        bool crash = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE;
        if (crash) EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        else EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        std::filesystem::remove_all(directory);
    }
}

// A launch only notes SIGINT, SIGTERM, SIGHUP and SIGQUIT; any other deadly signal still ends
// the program at once (a crash handler that returned would only fault again).
TEST(Terminal, DuringALaunchOtherSignalsStillEndTheProgram) {
    for (int signal : {SIGUSR1, SIGXFSZ, SIGSEGV}) {
        SCOPED_TRACE(strsignal(signal));
        PtyChild child([] {
            guardLaunch();
            showReadyAndWait();
        });
        ASSERT_TRUE(child.waitFor("READY"));
        kill(child.pid(), signal);
        int status = child.waitForState();
        EXPECT_TRUE(sameModes(child.modes(), child.before()));
        if (signal == SIGSEGV) EXPECT_TRUE(status != -1 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        else EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    }
}

// A Ctrl-C during a launch, typed while the screen is still on its way to the terminal, throws
// none of it away: not the cells the renderer believes shown, nor the bytes that put the
// terminal back at the end. The program writes more than the terminal has read (a terminal
// slow to read, or busy), then Ctrl-C comes; its output must be what it is when the terminal
// has read everything before the Ctrl-C.
TEST(Terminal, ACtrlCTypedWhileTheScreenIsOnItsWayThrowsNoneOfItAway) {
    auto run = [](bool readBeforeCtrlC) {
        int written[2];
        if (pipe(written) != 0) return std::string();
        PtyChild child([&] {
            std::string error;
            if (!openTerminal(error)) _exit(2);
            guardLaunch();
            // Five screens whose every cell differs from the one before: some 10 KB.
            for (int pass = 0; pass < 5; ++pass) {
                for (int row = 1; row <= ScreenRows; ++row) {
                    std::string line;
                    for (int column = 0; column < ScreenColumns - 1; ++column) line += static_cast<char>('A' + (column + row + pass) % 26);
                    placeCursor(1, row);
                    writeText(line.c_str());
                    flushScreen();
                }
            }
            ssize_t ignored = ::write(written[1], "x", 1);
            (void)ignored;
            while (launchInterruption() == 0) delayMs(1000);
            endBySignal(releaseLaunch());
        });
        char byte;
        bool ready = ::read(written[0], &byte, 1) == 1;
        ::close(written[0]);
        ::close(written[1]);
        if (!ready) return std::string();
        if (readBeforeCtrlC) {
            while (child.readSome(50)) {
            }
        }
        child.type("\x03");
        int status = child.waitForState();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
        EXPECT_TRUE(sameModes(child.modes(), child.before()));
        return child.output();
    };
    const std::string everything = run(true);
    ASSERT_GT(everything.size(), 8000U);
    const std::string output = run(false);
    EXPECT_EQ(output.size(), everything.size());
    EXPECT_TRUE(output == everything);
}

TEST(Terminal, TooSmallAsksToBeEnlargedAndGoesOnOnlyOnceItIs) {
    PtyChild child([] {
        std::string error;
        if (!openTerminal(error)) _exit(2);
        placeCursor(1, 1);
        writeText("READY");
        std::string got = " GOT " + std::to_string(readKey());
        writeText(got.c_str());
        for (;;) readKey();
    });
    ASSERT_TRUE(child.waitFor("READY"));
    child.resize(60, 20);
    ASSERT_TRUE(child.waitFor("Please enlarge the terminal"));
    child.type("a");  // typed while nothing can be seen: not a key for the program
    ASSERT_TRUE(child.waitForInputTaken());
    std::size_t small = child.output().size();
    child.resize(100, 30);
    ASSERT_TRUE(child.waitFor("READY", small));  // drawn again, now centred
    child.type("b");
    EXPECT_TRUE(child.waitFor(" GOT 98", small)) << testing::PrintToString(child.output().substr(small));
}

// Ctrl-Z stops only a job that a shell controls: the child plays the shell and runs the console
// as its foreground job, which shows its process id on the screen.
void runConsoleAsJob() {
    pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        while (tcgetpgrp(STDIN_FILENO) != getpgrp()) usleep(1000);
        std::string error;
        if (!openTerminal(error)) _exit(2);
        placeCursor(1, 1);
        writeText(("JOB " + std::to_string(getpid()) + " READY").c_str());
        for (;;) readKey();
    }
    setpgid(job, job);
    std::signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(STDIN_FILENO, job);
    waitpid(job, nullptr, 0);
}

char processState(pid_t pid) {
    FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (file == nullptr) return '?';
    char state = '?';
    if (std::fscanf(file, "%*d (%*[^)]) %c", &state) != 1) state = '?';
    std::fclose(file);
    return state;
}

bool waitForState(PtyChild& child, pid_t pid, char state) {
    for (int tries = 0; tries < 500; ++tries) {
        if (processState(pid) == state) return true;
        child.readSome(10);
    }
    return false;
}

TEST(Terminal, SuspendPutsTheTerminalBackAndResumeDrawsAgain) {
    PtyChild child(runConsoleAsJob);
    ASSERT_TRUE(child.waitFor(" READY"));
    std::size_t at = child.output().find("JOB ");
    ASSERT_NE(at, std::string::npos);
    pid_t job = std::atoi(child.output().c_str() + at + 4);
    ASSERT_GT(job, 0);

    kill(job, SIGTSTP);
    ASSERT_TRUE(waitForState(child, job, 'T'));
    EXPECT_TRUE(sameModes(child.modes(), child.before()));
    std::size_t stoppedAt = child.output().size();
    kill(job, SIGCONT);
    EXPECT_TRUE(child.waitFor(EnterAlternateScreen, stoppedAt));
    EXPECT_TRUE(child.waitFor(" READY", stoppedAt));  // drawn again
    EXPECT_TRUE(rawModes(child.modes()));
    kill(job, SIGTERM);
    child.waitForState();
    EXPECT_TRUE(sameModes(child.modes(), child.before()));
}

TEST(Terminal, CloseClearsTheAlternateScreenAndLeavesTheLastPictureOnTheMainScreen) {
    PtyChild child([] {
        std::string error;
        if (!openTerminal(error)) _exit(2);
        setAttribute(0x1F);
        placeCursor(1, 1);
        writeText("GOODBYE");
        placeCursor(5, 24);
        closeTerminal(true);
        _exit(0);
    });
    int status = child.waitForState();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(sameModes(child.modes(), child.before()));
    const std::string& output = child.output();
    std::size_t left = output.find(LeaveAlternateScreen);
    ASSERT_NE(left, std::string::npos);
    ASSERT_GE(left, 7u);
    // Cleared just before it is left: a terminal that ignores the alternate screen keeps no menu.
    EXPECT_EQ(output.substr(left - 7, 7), "\x1b[H\x1b[2J");
    std::size_t picture = output.find("\x1b[1m\x1b[37m\x1b[44mGOODBYE", left);  // bright white in eight colours
    EXPECT_NE(picture, std::string::npos);
    // 25 lines, then the cursor up from the last line to row 24 and on to column 5
    EXPECT_EQ(std::count(output.begin() + static_cast<long>(left), output.end(), '\n'), 24);
    EXPECT_TRUE(output.ends_with("\x1b(B\x1b[m\r\x1b[1A\x1b[4C")) << testing::PrintToString(output.substr(output.size() - 20));
}

TEST(Terminal, ChildProcessGetsAnOrdinaryTerminalOnOurScreenAndNoKeysTypedBefore) {
    testing_support::ScratchDirectory directory;
    // The program records its modes and whatever input it finds within 0.3 seconds.
    directory.write("DUKE3D.EXE",
                    "#!/bin/sh\nstty -a > MODES.TXT\necho CHILD-OUTPUT\n"
                    "stty -icanon min 0 time 3\ndd bs=64 count=1 of=TYPED.TXT 2>/dev/null\n");
    std::filesystem::permissions(directory.path() / "DUKE3D.EXE", std::filesystem::perms::owner_all);
    PtyChild child([] {
        std::string error;
        if (!openTerminal(error)) _exit(2);
        placeCursor(1, 1);
        writeText("MENU");
        flushScreen();
        // Keys typed meanwhile wait unread until the program starts.
        pollfd typed = {STDIN_FILENO, POLLIN, 0};
        if (poll(&typed, 1, 5000) != 1) _exit(3);
        placeCursor(1, 3);
        writeText("LAST LINE");  // drawn, but not yet shown
        runProgram("duke3d.exe", {});
        writeText(" AGAIN");
        for (;;) readKey();
    });
    ASSERT_TRUE(child.waitFor("MENU"));
    child.type("typed ahead");
    ASSERT_TRUE(child.waitFor("AGAIN"));
    EXPECT_TRUE(rawModes(child.modes()));
    std::string modes = directory.read("MODES.TXT");
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
    EXPECT_NE(modes.find(" echo"), std::string::npos) << modes;
    EXPECT_EQ(directory.read("TYPED.TXT"), "");
    const std::string& output = child.output();
    // The child writes below what was drawn, on our screen: the user's screen is not touched.
    std::size_t last = output.find("LAST LINE");
    std::size_t childOutput = output.find("CHILD-OUTPUT");
    ASSERT_NE(last, std::string::npos);
    ASSERT_NE(childOutput, std::string::npos);
    EXPECT_LT(last, childOutput);
    EXPECT_EQ(output.find(LeaveAlternateScreen), std::string::npos);
    EXPECT_NE(output.find("\x1b[?25h", last), std::string::npos);  // the cursor for the child
    EXPECT_NE(output.find("MENU", childOutput), std::string::npos);  // everything drawn again
}

TEST(Terminal, RefusesWhenStandardInputOrOutputIsNotATerminal) {
    for (int stream : {STDIN_FILENO, STDOUT_FILENO}) {
        pid_t pid = fork();
        if (pid == 0) {
            // The other stream is a terminal, so that only this one can be the reason.
            int master = -1, slave = -1, pipeEnds[2];
            if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || pipe(pipeEnds) != 0) _exit(3);
            dup2(slave, stream == STDIN_FILENO ? STDOUT_FILENO : STDIN_FILENO);
            dup2(stream == STDIN_FILENO ? pipeEnds[0] : pipeEnds[1], stream);
            std::string error;
            bool opened = openTerminal(error);
            bool named = error == (stream == STDIN_FILENO ? "standard input is not a terminal"
                                                          : "standard output is not a terminal");
            _exit(!opened && named ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << stream;
    }
}

}  // namespace
}  // namespace platform
