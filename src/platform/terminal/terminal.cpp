#include "platform/terminal/terminal.h"

#include "platform/signals/launch_guard.h"
#include "platform/signals/temporaries.h"
#include "platform/terminal/capabilities.h"
#include "platform/terminal/console.h"
#include "platform/terminal/console_backend.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/locale_input.h"
#include "platform/terminal/renderer.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// Line drawing ready, alternate screen, no automatic wrap (so that the bottom-right cell never
// scrolls), no cursor; and back: attributes off, wrap, cursor, the screen cleared and then the
// main screen. Where the terminal ignores the alternate screen (GNU screen by default) or has
// none, the cleared screen is what stays, rather than the menu under the shell's next line. A child program runs on our screen as it stands, in plain
// colours, with wrap and cursor on; back from it: our screen again (without saving the cursor
// a second time over the user's), no wrap, no cursor. Made from the terminal's capabilities
// when it is opened, and written from signal handlers too.
struct Sequence {
    char bytes[512];
    std::size_t length = 0;
};
Sequence enterSequence, restoreSequence, lendSequence, reclaimSequence;
constexpr uint8_t PlainAttribute = 0x07;  // light grey on black, as a DOS program finds the screen

// Every signal whose default action ends the program, and the three that stop, resume and
// resize it; the real-time signals, which end it too, come on top (their numbers are known
// only at run time).
constexpr int HandledSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGSEGV, SIGABRT, SIGBUS,    SIGFPE,
                                  SIGILL,  SIGUSR1, SIGUSR2, SIGALRM,   SIGPIPE, SIGXCPU, SIGXFSZ,   SIGVTALRM,
                                  SIGPROF, SIGSYS,  SIGTRAP, SIGSTKFLT, SIGPWR,  SIGIO,   SIGTSTP,   SIGCONT,
                                  SIGWINCH};
constexpr int SignalSlots = 65;

template <typename Visit>
void forEachHandledSignal(Visit visit) {
    for (int signal : HandledSignals) visit(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX && signal < SignalSlots; ++signal) visit(signal);
}

// Read by the signal handlers; written only while the handlers cannot misread them.
termios originalModes;
termios rawModes;
struct sigaction previousActions[SignalSlots];
volatile sig_atomic_t terminalOwned = 0;  // raw mode and the alternate screen are in force, or being set
volatile sig_atomic_t screenLent = 0;     // a child program runs on the alternate screen, in cooked mode
volatile sig_atomic_t sizeChanged = 0;
volatile sig_atomic_t repaintNeeded = 0;
// Signal handlers write a byte here so that a wait for a key wakes to repaint; a byte written
// between a flush and the wait stays until it is read, so no wake-up is lost.
int wakePipe[2] = {-1, -1};

void wake() {
    if (wakePipe[1] < 0) return;
    int savedErrno = errno;
    char byte = 0;
    ssize_t ignored = ::write(wakePipe[1], &byte, 1);  // a full pipe already holds a wake-up
    (void)ignored;
    errno = savedErrno;
}

void drainWakes() {
    char bytes[64];
    while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

void writeRaw(const char* bytes, std::size_t length) {
    while (length > 0) {
        ssize_t written = ::write(STDOUT_FILENO, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

void writeSequence(const Sequence& sequence) { writeRaw(sequence.bytes, sequence.length); }

// Async-signal-safe: only write and tcsetattr.
void giveBack() {
    writeSequence(restoreSequence);
    tcsetattr(STDIN_FILENO, TCSANOW, &originalModes);
    terminalOwned = 0;
    screenLent = 0;
}

void takeOver() {
    // Owned before the modes change: a signal arriving in between puts back what is not yet
    // changed, which does no harm, rather than leave raw mode behind.
    terminalOwned = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &rawModes);
    writeSequence(enterSequence);
    repaintNeeded = 1;
    wake();
}

// Puts the terminal back and removes our temporary files, then lets the signal do what it
// would have done without us. During a launch the signal is only noted: the launch cleans up
// first and then ends the program.
void onEndingSignal(int signal, siginfo_t* info, void*) {
    // Only these four ask the program to end; any other signal (a crash, a limit, SIGUSR1, ...)
    // ends it at once, also during a launch, and a crash handler that returned would fault again.
    bool askToEnd = signal == SIGINT || signal == SIGTERM || signal == SIGHUP || signal == SIGQUIT;
    bool typed = info != nullptr && info->si_code == SI_KERNEL && (signal == SIGINT || signal == SIGQUIT);
    if (askToEnd && noteLaunchSignal(signal, typed)) {
        wake();
        return;
    }
    if (terminalOwned || screenLent) giveBack();
    removeTemporaries();
    sigaction(signal, &previousActions[signal], nullptr);
    raise(signal);  // blocked until the handler returns, then delivered as before
}

void onSuspend(int) {
    int savedErrno = errno;
    bool owned = terminalOwned;
    bool lent = screenLent;
    if (owned || lent) giveBack();
    struct sigaction stop = {};
    stop.sa_handler = SIG_DFL;
    struct sigaction ours;
    sigaction(SIGTSTP, &stop, &ours);
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &suspend, nullptr);
    raise(SIGTSTP);  // stops here until SIGCONT
    sigaction(SIGTSTP, &ours, nullptr);
    if (owned) takeOver();
    if (lent) {
        // The child goes on where it was stopped, on our screen again.
        writeSequence(enterSequence);
        writeSequence(lendSequence);
        screenLent = 1;
    }
    errno = savedErrno;
}

// Stopped by something other than Ctrl-Z (SIGSTOP): whoever had the terminal may have changed it.
void onContinue(int) {
    int savedErrno = errno;
    if (terminalOwned) takeOver();
    errno = savedErrno;
}

void onResize(int) {
    sizeChanged = 1;
    wake();
}

void installHandlers() {
    forEachHandledSignal([](int signal) {
        struct sigaction action = {};
        sigemptyset(&action.sa_mask);
        if (signal == SIGTSTP) action.sa_handler = onSuspend;
        else if (signal == SIGCONT) action.sa_handler = onContinue;
        else if (signal == SIGWINCH) action.sa_handler = onResize;
        else action.sa_sigaction = onEndingSignal;
        if (signal == SIGTSTP || signal == SIGCONT || signal == SIGWINCH) action.sa_flags = SA_RESTART;
        else action.sa_flags = SA_SIGINFO;
        sigaction(signal, nullptr, &previousActions[signal]);
        // A signal the user told us to ignore (nohup, a background start) stays ignored.
        if (previousActions[signal].sa_handler == SIG_IGN) return;
        sigaction(signal, &action, nullptr);
    });
}

void removeHandlers() {
    forEachHandledSignal([](int signal) { sigaction(signal, &previousActions[signal], nullptr); });
}

void monotonicNow(timespec& now) { clock_gettime(CLOCK_MONOTONIC, &now); }

int millisecondsUntil(const timespec& deadline) {
    timespec now;
    monotonicNow(now);
    long long left = (deadline.tv_sec - now.tv_sec) * 1000LL + (deadline.tv_nsec - now.tv_nsec) / 1000000;
    return left > 0 ? static_cast<int>(left) : 0;
}

timespec deadlineAfter(int milliseconds) {
    timespec deadline;
    monotonicNow(deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += (milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

class TerminalBackend final : public ConsoleBackend {
public:
    // Waits for a key: until one comes, or a signal wakes the wait to draw again (false then).
    // The menus ask again at once, so an idle menu sleeps and never wakes for nothing.
    bool keyWaiting(const ScreenState& screen) override {
        if (!keys_.empty()) return true;
        flush(screen);
        readInput(-1);
        dropKeysWhileTooSmall();
        return !keys_.empty();
    }

    int readKey(const ScreenState& screen) override {
        while (keys_.empty()) {
            if (launchInterruption() != 0) return InterruptedKey;
            flush(screen);
            readInput(-1);
            dropKeysWhileTooSmall();
        }
        int code = keys_.front();
        keys_.pop_front();
        return code;
    }

    void delay(int milliseconds, const ScreenState& screen) override {
        flush(screen);
        timespec deadline = deadlineAfter(milliseconds > 0 ? milliseconds : 0);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR && launchInterruption() == 0) {
            flush(screen);
        }
    }

    void flush(const ScreenState& screen) override {
        if (!terminalOwned) return;
        if (sizeChanged) {
            sizeChanged = 0;
            measure();
        }
        if (repaintNeeded) {
            repaintNeeded = 0;
            shown_.valid = false;
            shown_.tooSmall = false;
            shown_.cursorShown = 0;  // the enter sequence hid it
        }
        out_.clear();
        renderScreen(screen, columns_, rows_, capabilities_, shown_, out_);
        writeRaw(out_.data(), out_.size());
    }

    void reset(const TerminalCapabilities& capabilities, const char* codeset) {
        capabilities_ = capabilities;
        input_.use(codeset);
        shown_ = TerminalPicture{};
        decoder_ = KeyDecoder{};
        keys_.clear();
        measure();
    }

    void measure() {
        winsize size = {};
        bool known = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0;
        columns_ = known ? size.ws_col : ScreenColumns;
        rows_ = known ? size.ws_row : ScreenRows;
    }

    const TerminalCapabilities& capabilities() const { return capabilities_; }
    int columns() const { return columns_; }

    void dropKeys() {
        decoder_ = KeyDecoder{};
        keys_.clear();
    }

private:
    // While the terminal shows the request to enlarge it, the program waits: a key typed
    // blind would act on a menu nobody can see.
    void dropKeysWhileTooSmall() {
        if (shown_.tooSmall) keys_.clear();
    }

    // Waits up to `timeoutMs` (-1 for ever) for input and decodes what came. An ESC at the end
    // waits the escape delay more for the rest of its sequence.
    void readInput(int timeoutMs) {
        if (!waitAndRead(timeoutMs)) return;
        timespec deadline = deadlineAfter(capabilities_.escapeWaitMs);
        while (decoder_.inSequence()) {
            if (!waitAndRead(millisecondsUntil(deadline)) && millisecondsUntil(deadline) == 0) {
                std::vector<int> codes;
                decoder_.expire(codes);
                keys_.insert(keys_.end(), codes.begin(), codes.end());
            }
        }
    }

    // False when nothing was read: the time ran out, or a signal woke the wait to repaint.
    bool waitAndRead(int timeoutMs) {
        pollfd inputs[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        if (poll(inputs, 2, timeoutMs) <= 0) return false;
        if (inputs[1].revents != 0) {
            drainWakes();
            if (inputs[0].revents == 0) return false;
        }
        char bytes[256];
        ssize_t length = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (length < 0 && (errno == EINTR || errno == EAGAIN)) return false;
        if (length <= 0) {
            // A launch under way cleans up before it ends as the hang-up would have it.
            if (noteLaunchSignal(SIGHUP, false)) return false;
            hungUp();
        }
        std::vector<int> codes;
        converted_.clear();
        input_.convert(std::string_view(bytes, static_cast<std::size_t>(length)), converted_);
        decoder_.feed(converted_, codes);
        keys_.insert(keys_.end(), codes.begin(), codes.end());
        return true;
    }

    // The terminal is gone and no key will ever come: end as a hang-up would.
    [[noreturn]] static void hungUp() {
        closeTerminal(false);
        removeTemporaries();
        std::signal(SIGHUP, SIG_DFL);
        std::raise(SIGHUP);
        std::_Exit(1);
    }

    TerminalCapabilities capabilities_;
    TerminalPicture shown_;
    LocaleInput input_;
    std::string converted_;
    KeyDecoder decoder_;
    std::deque<int> keys_;
    std::string out_;
    int columns_ = ScreenColumns;
    int rows_ = ScreenRows;
};

TerminalBackend backend;
bool terminalOpen = false;

void closeAtExit() { closeTerminal(false); }

void set(Sequence& sequence, const std::string& bytes) {
    sequence.length = std::min(bytes.size(), sizeof sequence.bytes);
    std::memcpy(sequence.bytes, bytes.data(), sequence.length);
}

void prepareSequences(const TerminalCapabilities& c) {
    set(enterSequence, c.lineDrawingInit + c.enterScreen + c.wrapOff + c.hideCursor);
    std::string plain = c.plain;
    if (plain.find(c.lineDrawingOff) == std::string::npos) plain += c.lineDrawingOff;
    set(restoreSequence, plain + c.wrapOn + c.showCursor + c.clear + c.leaveScreen);
    std::string lend = c.wrapOn + c.showCursor;
    appendAttribute(PlainAttribute, c, lend);
    set(lendSequence, lend);
    // The alternate screen without the cursor saved again: the older form of xterm's own switch.
    std::string screen = c.enterScreen.rfind("\x1b[?1049h", 0) == 0 ? std::string("\x1b[?47h") : c.enterScreen;
    set(reclaimSequence, c.lineDrawingInit + screen + c.wrapOff + c.hideCursor);
}

// The character set a locale name asks for, when the locale itself is not installed: UTF-8
// where the name says so, else plain ASCII.
std::string codesetNamed() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        std::string locale = value;
        for (char& c : locale) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return locale.find("utf-8") != std::string::npos || locale.find("utf8") != std::string::npos
                   ? "UTF-8"
                   : "ANSI_X3.4-1968";
    }
    return "ANSI_X3.4-1968";
}

// The terminal's capabilities and the locale's character set, read with the user's locale.
bool readCapabilities(TerminalCapabilities& capabilities, std::string& codeset) {
    std::string saved = std::setlocale(LC_CTYPE, nullptr);
    codeset = std::setlocale(LC_CTYPE, "") != nullptr ? nl_langinfo(CODESET) : codesetNamed();
    bool known = loadCapabilities(std::getenv("TERM"), std::getenv("COLORTERM"), std::getenv("NO_COLOR"),
                                  codeset.c_str(), std::getenv("ESCDELAY"), capabilities);
    // The rest of the program runs in the C locale it was written for.
    std::setlocale(LC_CTYPE, saved.c_str());
    return known;
}

}  // namespace

bool openTerminal(std::string& error) {
    if (terminalOpen) return true;
    if (!isatty(STDIN_FILENO)) {
        error = "standard input is not a terminal";
        return false;
    }
    if (!isatty(STDOUT_FILENO)) {
        error = "standard output is not a terminal";
        return false;
    }
    TerminalCapabilities capabilities;
    std::string codeset;
    if (!readCapabilities(capabilities, codeset)) {
        const char* term = std::getenv("TERM");
        error = std::string("this terminal (TERM=") + (term != nullptr ? term : "") + ") cannot show the screen";
        return false;
    }
    if (tcgetattr(STDIN_FILENO, &originalModes) != 0) {
        error = "cannot read the terminal's settings";
        return false;
    }
    rawModes = originalModes;
    // Raw input and output, but Ctrl-C and Ctrl-Z keep sending their signals. They do not
    // throw away output still on its way to the terminal, as they would by default: the
    // terminal would no longer show what the renderer has drawn, and a Ctrl-C typed as the
    // program ends could lose the bytes that put the terminal back.
    rawModes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    rawModes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    rawModes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    rawModes.c_lflag |= ISIG | NOFLSH;
    rawModes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    rawModes.c_cflag |= CS8;
    rawModes.c_cc[VMIN] = 1;
    rawModes.c_cc[VTIME] = 0;

    if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = "cannot set up waiting for keys";
        return false;
    }
    prepareSequences(capabilities);
    backend.reset(capabilities, codeset.c_str());
    installHandlers();
    registerTerminalRestore(closeAtExit);
    static bool exitHookSet = false;
    if (!exitHookSet) exitHookSet = std::atexit(closeAtExit) == 0;
    takeOver();
    terminalOpen = true;
    installBackend(&backend);
    return true;
}

void closeTerminal(bool keepScreen) {
    if (!terminalOpen) return;
    if (terminalOwned || screenLent) {
        writeSequence(restoreSequence);
        tcsetattr(STDIN_FILENO, TCSADRAIN, &originalModes);
        terminalOwned = 0;
        screenLent = 0;
    }
    if (keepScreen) {
        backend.measure();
        std::string lines;
        renderLines(screenState(), backend.columns(), backend.capabilities(), lines);
        writeRaw(lines.data(), lines.size());
    }
    removeHandlers();
    installBackend(nullptr);
    terminalOpen = false;
}

void releaseTerminal() {
    if (!terminalOpen || !terminalOwned) return;
    backend.flush(screenState());  // the last lines before the child stay on its screen
    writeSequence(lendSequence);
    screenLent = 1;
    terminalOwned = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &originalModes);
    // Keys typed while the child was being prepared were meant for us, not for it.
    backend.dropKeys();
    tcflush(STDIN_FILENO, TCIFLUSH);
}

void reclaimTerminal() {
    if (!terminalOpen || terminalOwned) return;
    if (screenLent) {
        writeSequence(reclaimSequence);
    } else {
        writeSequence(enterSequence);
    }
    screenLent = 0;
    terminalOwned = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &rawModes);
    repaintNeeded = 1;
    sizeChanged = 1;  // the child may have seen the terminal resized
}

}  // namespace platform
