#pragma once

#include "e2e/terminal_colour.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <vector>
#include <vterm.h>

// A program running in a pseudo-terminal whose output is read back through libvterm: what a
// user would see in an xterm of the given size, and the keys such a terminal would send.
namespace e2e {

using namespace std::chrono_literals;

// Long enough for a sanitizer build on a busy two-core machine; a passing wait returns as soon
// as its condition holds.
inline constexpr std::chrono::milliseconds DefaultTimeout = 15s;

struct SessionOptions {
    int columns = 80;
    int rows = 25;
    std::string term = "xterm-256color";  // empty: TERM unset
    std::string lang = "C.UTF-8";
    std::string colorTerm;                 // empty: COLORTERM unset
    std::vector<std::string> environment;  // NAME=VALUE entries, in place of inherited ones
    bool separateStandardError = false;    // standard error to a pipe instead of the terminal
};

// What a terminal of a given size shows once it has been fed bytes, read back cell by cell
// through libvterm as a user would see it.
class TerminalScreen {
public:
    TerminalScreen(int columns, int rows);
    virtual ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    // The bytes as the terminal receives them; a UTF-8 character may be cut between two calls.
    void feed(std::string_view bytes);

    // Rows and columns 0-based; row text is UTF-8, one character a cell.
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    char32_t character(int column, int row) const;
    std::string rowText(int row) const;
    std::string rowText(int row, int column, int length) const;
    std::string screenText() const;  // every row, for failure messages
    bool screenContains(std::string_view text) const;
    // The colours the cell shows, reverse video applied.
    TerminalColour foreground(int column, int row) const;
    TerminalColour background(int column, int row) const;
    // The cell's colours as a VGA attribute byte: background << 4 | foreground.
    int vgaAttribute(int column, int row) const;
    bool bold(int column, int row) const;
    bool reversed(int column, int row) const;

protected:
    void resizeScreen(int columns, int rows);

    VTerm* terminal_ = nullptr;
    VTermScreen* screen_ = nullptr;

private:
    VTermScreenCell cell(int column, int row) const;

    int columns_;
    int rows_;
    std::string pending_;  // the start of a UTF-8 character whose rest has not come yet
};

class TerminalSession : public TerminalScreen {
public:
    // Starts `command` (program path first) in `directory` on a fresh pseudo-terminal.
    TerminalSession(const std::filesystem::path& directory, const std::vector<std::string>& command,
                    SessionOptions options = {});
    ~TerminalSession() override;
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Feeds the program's output into the terminal until `condition` holds or the time is up.
    bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = DefaultTimeout);
    bool waitForText(std::string_view text, std::chrono::milliseconds timeout = DefaultTimeout);
    bool waitForRowText(int row, std::string_view text, std::chrono::milliseconds timeout = DefaultTimeout);
    // Waits for the program to end; its exit code, or -signal when a signal ended it.
    bool waitForExit(std::chrono::milliseconds timeout = DefaultTimeout);
    bool exited() const { return exited_; }
    int exitCode() const { return exitCode_; }

    // Takes in what the program has written so far, without waiting.
    void update();
    bool altScreen() const { return altScreen_; }
    bool cursorVisible() const { return cursorVisible_; }

    // Keys as the terminal encodes them (its cursor-key mode included), or raw bytes.
    void pressKey(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
    void typeText(std::string_view text);
    void sendBytes(std::string_view bytes);

    void resize(int columns, int rows);
    void sendSignal(int signalNumber);
    // The terminal modes of the pseudo-terminal, as `stty -g` would read them: now, and as they
    // were before the program started.
    termios terminalModes() const;
    const termios& initialModes() const { return initialModes_; }
    pid_t pid() const { return pid_; }
    // Every byte the program has written to the terminal so far.
    const std::string& output() const { return output_; }
    // What the program wrote to standard error, with separateStandardError; read once it ended.
    std::string standardError();

private:
    static void forwardTerminalOutput(const char* bytes, size_t length, void* session);
    static int noteProperty(VTermProp property, VTermValue* value, void* session);
    bool readOutput(int timeoutMs);
    void reap(bool block);

    int master_ = -1;
    pid_t pid_ = -1;
    bool outputClosed_ = false;
    bool exited_ = false;
    int exitCode_ = 0;
    VTermScreenCallbacks callbacks_{};
    bool altScreen_ = false;
    bool cursorVisible_ = true;
    termios initialModes_{};
    std::string output_;
    int errorPipe_ = -1;
};

// Equal terminal modes, compared field by field as `stty -g` prints them.
bool sameTerminalModes(const termios& a, const termios& b);

struct PlainRun {
    int exitCode = 0;
    std::string standardOutput;
    std::string standardError;
};

// Runs `command` in `directory` with standard input from /dev/null and both outputs captured:
// no terminal anywhere. `environment` as in SessionOptions.
PlainRun runWithoutTerminal(const std::filesystem::path& directory, const std::vector<std::string>& command,
                            const std::vector<std::string>& environment = {});

// UTF-8 of one character.
std::string utf8(char32_t character);

}  // namespace e2e
