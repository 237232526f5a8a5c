#pragma once

#include "e2e/terminal_session.h"

#include <filesystem>
#include <string>
#include <vector>

// tmux or GNU screen as a real terminal emulator between the program and the test's terminal:
// a server of our own (its own socket and configuration, in a private directory, never the
// user's), whose window is read back from the multiplexer itself.
namespace e2e {

enum class MultiplexerKind { Tmux, Screen };

class Multiplexer {
public:
    // Whether the multiplexer is on PATH.
    static bool installed(MultiplexerKind kind);
    // The window's TERM is `term`; `settings` are lines for the configuration file.
    Multiplexer(MultiplexerKind kind, const std::string& term, const std::string& settings = "");
    // Ends the server and whatever still runs in it.
    ~Multiplexer();
    Multiplexer(const Multiplexer&) = delete;
    Multiplexer& operator=(const Multiplexer&) = delete;

    // The command that runs `command` in a window of its own, attached to the terminal the
    // command starts on; and what its environment needs for that.
    std::vector<std::string> command(const std::vector<std::string>& inner) const;
    std::vector<std::string> environment() const;

    // Where the window differs from `expected`, cell by cell: empty when it shows the same.
    // tmux's capture-pane keeps the looks, which count too; GNU screen's hardcopy keeps
    // neither looks nor more than the low eight bits of a character (as 4.9 writes it).
    std::string differenceFrom(const TerminalScreen& expected) const;
    // The window's text, for failure messages.
    std::string windowText() const;

private:
    bool captureTmux(TerminalScreen& window) const;
    bool hardcopy(std::vector<std::string>& lines) const;
    std::vector<std::string> control(const std::vector<std::string>& words) const;

    MultiplexerKind kind_;
    std::string program_;
    std::filesystem::path directory_;
};

}  // namespace e2e
