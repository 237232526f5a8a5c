/*
 * Runs a program as a child on a pseudo-terminal and keeps a libvterm picture of what it draws, so
 * that tests can look at single cells. Program output travels from the master side through
 * readOutput and feed into libvterm; keys travel the other way, encoded by libvterm and written to
 * the master by its output callback. Everything happens on the caller's thread: the picture moves
 * on while waitUntil or update reads, and the screen queries report what had been read by then. A
 * separate function runs a program on plain pipes, sharing the environment and exec helpers.
 */
#include "e2e/terminal_session.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The prefix may be a slice without a terminating zero, so its size bounds the comparison. An
// entry shorter than the prefix ends it at its own zero and does not match.
bool startsWith(const char* entry, std::string_view prefix) {
    return std::strncmp(entry, prefix.data(), prefix.size()) == 0;
}

// The extra entries replace inherited ones of the same name: getenv takes the first it finds.
bool inheritedName(const char* entry, const std::vector<std::string>& extra) {
    // Prefixes ending in "=" name one variable. "LC_" and "TMUX" stand for groups, such as LC_ALL
    // and TMUX_PANE.
    static constexpr const char* Replaced[] = {"TERM=", "COLORTERM=", "LANG=", "LC_", "LANGUAGE=",
                                               "COLUMNS=", "LINES=", "TMUX", "STY=", "ESCDELAY=", "NO_COLOR="};
    for (const char* prefix : Replaced) {
        if (startsWith(entry, prefix)) return false;
    }
    for (const std::string& added : extra) {
        // The compared part includes the "=", so an added "TERMINAL=x" drops an inherited TERMINAL
        // but leaves TERMINAL_ID alone. Added entries must have the form NAME=value.
        if (startsWith(entry, std::string_view(added).substr(0, added.find('=') + 1))) return false;
    }
    return true;
}

// An empty term or colorTerm leaves that variable unset in the child rather than set to nothing.
// The extra entries come last, so for a name that also has its own option, the option's entry is
// found first.
std::vector<std::string> childEnvironment(const SessionOptions& options) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (inheritedName(*entry, options.environment)) entries.emplace_back(*entry);
    }
    if (!options.term.empty()) entries.push_back("TERM=" + options.term);
    entries.push_back("LANG=" + options.lang);
    if (!options.colorTerm.empty()) entries.push_back("COLORTERM=" + options.colorTerm);
    entries.insert(entries.end(), options.environment.begin(), options.environment.end());
    return entries;
}

// Builds the null-terminated array execve expects. The pointers lead into the given strings, so
// the vector must stay alive and unchanged until the exec. Callers build the arrays before
// forking, because allocating memory in the child is not async-signal-safe.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void execInChild(const std::filesystem::path& directory, std::vector<char*>& argv,
                              std::vector<char*>& envp) {
    // The directory changes first, so a relative argv[0] is looked up from there; execve does not
    // search PATH. Status 126 means the directory could not be entered, 127 that the program could
    // not be started.
    if (chdir(directory.c_str()) != 0) _exit(126);
    // Ignored signals and the signal mask survive an exec. Without this reset, a test runner that
    // ignores SIGHUP, for instance, would pass that on to the program.
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) signal(signalNumber, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// A normal exit gives 0 to 255, and death by a signal gives the negated signal number, so SIGTERM
// (15) becomes -15 and the two cannot be confused.
int decodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return 0;
}

// The default test comes first because libvterm marks a default colour with a flag beside its RGB
// or indexed form; testing the form first would lose that it is the default.
TerminalColour fromVterm(const VTermColor& colour, bool foreground) {
    TerminalColour result;
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return result;
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        result.kind = TerminalColour::Kind::Indexed;
        result.index = colour.indexed.idx;
    } else {
        result.kind = TerminalColour::Kind::Rgb;
        result.red = colour.rgb.red;
        result.green = colour.rgb.green;
        result.blue = colour.rgb.blue;
    }
    return result;
}

}  // namespace

// Each byte after the lead carries six bits. The line character U+2500 takes the three-byte branch
// and becomes E2 94 80.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

TerminalScreen::TerminalScreen(int columns, int rows) : columns_(columns), rows_(rows) {
    // libvterm takes rows before columns, the reverse of this class.
    terminal_ = vterm_new(rows_, columns_);
    vterm_set_utf8(terminal_, 1);
    screen_ = vterm_obtain_screen(terminal_);
    // Without this, libvterm's screen layer keeps no alternate buffer, and a full-screen program
    // would overwrite the main screen instead of giving it back at the end.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

TerminalScreen::~TerminalScreen() { vterm_free(terminal_); }

// libvterm 0.1 turns a UTF-8 character split across two writes into two replacement
// characters, so a character the read cut in two waits for the rest.
void TerminalScreen::feed(std::string_view bytes) {
    pending_.append(bytes);
    size_t complete = pending_.size();
    size_t back = 0;
    // Steps back over at most three continuation bytes to reach the lead byte of the last
    // character, since no UTF-8 character is longer than four bytes.
    while (back < 3 && back < complete && (static_cast<unsigned char>(pending_[complete - 1 - back]) & 0xC0) == 0x80) {
        ++back;
    }
    if (back < complete) {
        auto lead = static_cast<unsigned char>(pending_[complete - 1 - back]);
        size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // With E2 94 at the end, back is 1 and the lead needs 3 bytes, so both are held. Once 80
        // arrives, back is 2, nothing is missing, and all three go out together.
        if (needed > back + 1) complete -= back + 1;
    }
    vterm_input_write(terminal_, pending_.data(), complete);
    pending_.erase(0, complete);
}

// Changes the picture alone; TerminalSession::resize also tells the program.
void TerminalScreen::resizeScreen(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    vterm_set_size(terminal_, rows, columns);
}

TerminalSession::TerminalSession(const std::filesystem::path& directory, const std::vector<std::string>& command,
                                 SessionOptions options)
    : TerminalScreen(options.columns, options.rows) {
    // libvterm keeps the address of callbacks_ and this session pointer, so the callback table has
    // to be a member and the session must stay at the same address.
    vterm_output_set_callback(terminal_, &TerminalSession::forwardTerminalOutput, this);
    callbacks_.settermprop = &TerminalSession::noteProperty;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);

    std::vector<std::string> arguments = command;
    std::vector<std::string> environment = childEnvironment(options);
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);

    // The size is given when the terminal is opened, so the program's first size query already
    // gets the right answer.
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns());
    size.ws_row = static_cast<unsigned short>(rows());
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    // Read before the fork, while the program cannot have changed the modes yet.
    tcgetattr(master_, &initialModes_);
    int errorEnds[2] = {-1, -1};
    if (options.separateStandardError && pipe(errorEnds) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        close(master_);
        // login_tty starts a new session with the slave as controlling terminal and as descriptors
        // 0, 1 and 2. The error pipe must therefore replace descriptor 2 after it, not before.
        if (login_tty(slave) != 0) _exit(125);
        if (errorEnds[1] >= 0) {
            dup2(errorEnds[1], STDERR_FILENO);
            close(errorEnds[0]);
            close(errorEnds[1]);
        }
        execInChild(directory, argv, envp);
    }
    // While the parent held the slave open, the master would never report its end and
    // outputClosed_ would stay false. The same goes for the write end of the error pipe and
    // standardError.
    close(slave);
    if (errorEnds[1] >= 0) close(errorEnds[1]);
    errorPipe_ = errorEnds[0];
    // readOutput reads until EAGAIN, which needs a non-blocking master. Close-on-exec keeps
    // programs started by later sessions from inheriting it.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
}

// The kill precedes the blocking reap, which could otherwise wait forever. A child already reaped
// is not signalled, because its process number may belong to another process by now.
TerminalSession::~TerminalSession() {
    if (!exited_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        reap(true);
    }
    if (master_ >= 0) close(master_);
    if (errorPipe_ >= 0) close(errorPipe_);
}

// Blocks until every write end of the pipe is closed, so it belongs after the program has ended.
// Without separateStandardError there is no pipe and the result is empty.
std::string TerminalSession::standardError() {
    std::string text;
    char buffer[4096];
    for (ssize_t got; errorPipe_ >= 0 && (got = read(errorPipe_, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

// Serves both libvterm's output and sendBytes. The master is non-blocking, so a full buffer gives
// EAGAIN; it then waits up to 100 ms for room and tries again. Other errors drop the remaining
// bytes.
void TerminalSession::forwardTerminalOutput(const char* bytes, size_t length, void* session) {
    auto* self = static_cast<TerminalSession*>(session);
    while (length > 0) {
        ssize_t written = write(self->master_, bytes, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd ready{self->master_, POLLOUT, 0};
                poll(&ready, 1, 100);
                continue;
            }
            return;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

int TerminalSession::noteProperty(VTermProp property, VTermValue* value, void* session) {
    auto* self = static_cast<TerminalSession*>(session);
    if (property == VTERM_PROP_ALTSCREEN) self->altScreen_ = value->boolean != 0;
    if (property == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
    return 1;
}

// Waits up to timeoutMs for the first bytes, then drains what is there without waiting further.
// The raw bytes are also kept in output_. Returns whether anything arrived.
bool TerminalSession::readOutput(int timeoutMs) {
    if (outputClosed_) return false;
    pollfd ready{master_, POLLIN, 0};
    int count = poll(&ready, 1, timeoutMs);
    if (count <= 0) return false;
    char buffer[8192];
    bool any = false;
    for (;;) {
        ssize_t got = read(master_, buffer, sizeof buffer);
        if (got > 0) {
            output_.append(buffer, static_cast<size_t>(got));
            feed(std::string_view(buffer, static_cast<size_t>(got)));
            any = true;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) break;
        // EIO: every holder of the slave side has gone.
        outputClosed_ = true;
        break;
    }
    return any;
}

// Collects the exit status once; later calls return at once and leave exitCode_ as it is.
void TerminalSession::reap(bool block) {
    if (exited_ || pid_ <= 0) return;
    int status = 0;
    pid_t got = waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (got == pid_) {
        exited_ = true;
        exitCode_ = decodeStatus(status);
    }
}

// The condition is tested before any reading, so one that already holds returns at once, even with
// a zero timeout. Waiting is cut into slices of at most 50 ms: with 4000 ms left it polls for 50,
// with 30 left for 30. Between slices the exit is checked and the condition tested again.
bool TerminalSession::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        if (outputClosed_) {
            // Nothing more can arrive; only the exit can still change.
            reap(false);
            // With the output closed and the exit collected nothing can change any more, so one
            // last test decides without sitting out the timeout.
            if (exited_) return condition();
            pollfd none{-1, 0, 0};
            // A poll without descriptors is just a short sleep, which keeps this branch from
            // spinning.
            poll(&none, 0, static_cast<int>(std::min<long>(left, 10)));
            continue;
        }
        readOutput(static_cast<int>(std::min<long>(left, 50)));
        reap(false);
    }
}

// Takes in what has already arrived, without waiting.
void TerminalSession::update() {
    readOutput(0);
    reap(false);
}

bool TerminalSession::waitForText(std::string_view text, std::chrono::milliseconds timeout) {
    return waitUntil([&] { return screenContains(text); }, timeout);
}

bool TerminalSession::waitForRowText(int row, std::string_view text, std::chrono::milliseconds timeout) {
    return waitUntil([&] { return rowText(row).find(text) != std::string::npos; }, timeout);
}

// A process started by the program that still holds the terminal keeps the output open, and the
// wait then lasts until the timeout.
bool TerminalSession::waitForExit(std::chrono::milliseconds timeout) {
    return waitUntil([&] {
        if (!exited_) reap(false);
        // Keep reading until the output has closed too, so the last picture is in the terminal.
        return exited_ && outputClosed_;
    }, timeout);
}

VTermScreenCell TerminalScreen::cell(int column, int row) const {
    VTermScreenCell result{};
    // Callers pass column first, while VTermPos holds the row first.
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &result);
    return result;
}

char32_t TerminalScreen::character(int column, int row) const {
    VTermScreenCell c = cell(column, row);
    // A cell nothing was written to holds 0 and counts as a blank, so row texts keep their
    // columns. Combining marks after the first code point are left out.
    return c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
}

std::string TerminalScreen::rowText(int row) const { return rowText(row, 0, columns_); }

// The length counts cells, not bytes, and is cut at the right edge: 20 cells from column 70 of an
// 80-column screen give 10.
std::string TerminalScreen::rowText(int row, int column, int length) const {
    std::string text;
    for (int x = column; x < column + length && x < columns_; ++x) text += utf8(character(x, row));
    return text;
}

std::string TerminalScreen::screenText() const {
    std::string text;
    for (int row = 0; row < rows_; ++row) text += rowText(row) + "\n";
    return text;
}

// Searches row by row, so text that wraps onto the next row is not found.
bool TerminalScreen::screenContains(std::string_view text) const {
    for (int row = 0; row < rows_; ++row) {
        if (rowText(row).find(text) != std::string::npos) return true;
    }
    return false;
}

// Reverse video swaps the colours the cell holds; what counts is what the user sees.
TerminalColour TerminalScreen::foreground(int column, int row) const {
    VTermScreenCell c = cell(column, row);
    return c.attrs.reverse ? fromVterm(c.bg, false) : fromVterm(c.fg, true);
}

TerminalColour TerminalScreen::background(int column, int row) const {
    VTermScreenCell c = cell(column, row);
    return c.attrs.reverse ? fromVterm(c.fg, true) : fromVterm(c.bg, false);
}

bool TerminalScreen::bold(int column, int row) const { return cell(column, row).attrs.bold != 0; }
bool TerminalScreen::reversed(int column, int row) const { return cell(column, row).attrs.reverse != 0; }

int TerminalScreen::vgaAttribute(int column, int row) const {
    VTermScreenCell c = cell(column, row);
    // Swapped, the default background shows as the text colour and the default text colour as
    // the background.
    int fg = c.attrs.reverse ? vgaBackground(fromVterm(c.bg, false)) : vgaForeground(fromVterm(c.fg, true));
    int bg = c.attrs.reverse ? vgaForeground(fromVterm(c.fg, true)) : vgaBackground(fromVterm(c.bg, false));
    // The background fills the high four bits, as in VGA text memory: light cyan (11) on blue (1)
    // gives 0x1B. A reversed cell in default colours gives 0x70. Bold does not change the number.
    return bg << 4 | fg;
}

// libvterm picks the byte form by the modes the program has set, so Down may go out as ESC [ B or
// ESC O B.
void TerminalSession::pressKey(VTermKey key, VTermModifier modifiers) { vterm_keyboard_key(terminal_, key, modifiers); }

void TerminalSession::typeText(std::string_view text) {
    // Each byte is sent as one character of its own, so the text should be ASCII.
    for (unsigned char c : text) vterm_keyboard_unichar(terminal_, c, VTERM_MOD_NONE);
}

// Goes past libvterm's key encoding, for exact sequences and control bytes.
void TerminalSession::sendBytes(std::string_view bytes) { forwardTerminalOutput(bytes.data(), bytes.size(), this); }

void TerminalSession::resize(int columns, int rows) {
    // The picture takes the new size before the program hears of it, so the redraw that follows
    // lands on a screen of the right size.
    resizeScreen(columns, rows);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    // The kernel sends SIGWINCH to the terminal's foreground process group.
    ioctl(master_, TIOCSWINSZ, &size);
}

// Reaches the program's own process alone, not its process group.
void TerminalSession::sendSignal(int signalNumber) { kill(pid_, signalNumber); }

// Asked through the master, which stays open here, so the modes can still be read after the
// program has ended.
termios TerminalSession::terminalModes() const {
    termios modes{};
    tcgetattr(master_, &modes);
    return modes;
}

// Line speeds are left out; the flags and the control characters decide.
bool sameTerminalModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

PlainRun runWithoutTerminal(const std::filesystem::path& directory, const std::vector<std::string>& command,
                            const std::vector<std::string>& environment) {
    std::vector<std::string> arguments = command;
    SessionOptions options;
    options.environment = environment;
    std::vector<std::string> entries = childEnvironment(options);
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(entries);
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A new session: no controlling terminal, not even the one the tests run in.
        setsid();
        int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        execInChild(directory, argv, envp);
    }
    // With the parent's write ends closed, the reads below see the end of each stream once the
    // program is gone.
    close(outPipe[1]);
    close(errPipe[1]);
    PlainRun run;
    // Both pipes are watched together: reading one to its end first could leave the program stuck
    // on the other once that was full.
    pollfd streams[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.standardOutput, &run.standardError};
    int openStreams = 2;
    while (openStreams > 0) {
        // Thirty seconds without any event, or a failed poll, ends the capture with what has been
        // gathered.
        if (poll(streams, 2, 30000) <= 0) break;
        for (int i = 0; i < 2; ++i) {
            // A hang-up sets revents without POLLIN, so any event leads to a read, which then
            // returns 0 at the end.
            if (streams[i].fd < 0 || streams[i].revents == 0) continue;
            char buffer[4096];
            ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(streams[i].fd);
                // poll skips negative descriptors, so the array keeps its two places while one
                // stream is finished.
                streams[i].fd = -1;
                --openStreams;
            }
        }
    }
    for (pollfd& stream : streams) {
        if (stream.fd >= 0) close(stream.fd);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = decodeStatus(status);
    return run;
}

}  // namespace e2e
