/*
 * Runs a command inside a tmux or GNU screen server kept apart from the user's, then reads the
 * window back and compares it with a TerminalScreen. The constructor only prepares a temporary
 * directory with the configuration; command() and environment() return what the caller needs to
 * start the server. Later requests go through control(), which finds that server by the same
 * socket or session name and so gets nothing before it runs. A tmux pane is replayed as escape
 * sequences into a second TerminalScreen, while screen's window comes back as a file of bytes.
 */
#include "e2e/multiplexer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace e2e {
namespace {

constexpr const char* ScreenSession = "korbot";

// The program's path on PATH, or empty.
std::string onPath(const std::string& name) {
    // With PATH unset the stream is empty, the loop never runs and the result is empty, as for a
    // program that is not found.
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty entry in PATH stands for the current directory, as it does in a shell.
        std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

std::string programOf(MultiplexerKind kind) { return onPath(kind == MultiplexerKind::Tmux ? "tmux" : "screen"); }

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    // A file that could not be opened is caught here too, because writing to it leaves the stream
    // failed.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The Escape waits are the ones the README advises.
std::string tmuxConfiguration(const std::string& term) {
    // The status line has to be off: it would take a row from the pane, and captureTmux() wants as
    // many rows as the expected screen has.
    return "set -g default-terminal '" + term + "'\n"
           "set -g status off\n"
           "set -sg escape-time 25\n";
}

// Without the first line screen may open with its own message and wait for a key before it shows
// the program.
std::string screenConfiguration(const std::string& term) {
    return "startup_message off\n"
           "term " + term + "\n"
           "maptimeout 25\n";
}

// Index 7 gives "7" and an RGB colour gives a form like "255:128:0", so an indexed colour never
// equals an RGB one, even if both look the same.
std::string describe(const TerminalColour& colour) {
    switch (colour.kind) {
    case TerminalColour::Kind::Default:
        return "default";
    case TerminalColour::Kind::Indexed:
        return std::to_string(colour.index);
    case TerminalColour::Kind::Rgb:
        return std::to_string(colour.red) + ":" + std::to_string(colour.green) + ":" + std::to_string(colour.blue);
    }
    return {};
}

// What a cell shows: its character and its looks. The same colours come as they are or swapped
// by reverse video, whichever was shorter to send after what the terminal showed before, so
// reverse video counts only where it swaps a default colour.
std::string describeCell(const TerminalScreen& screen, int column, int row) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(screen.character(column, row)));
    TerminalColour foreground = screen.foreground(column, row), background = screen.background(column, row);
    // A reversed cell in 7 on 4 gets no mark, but a reversed one in default on 4 does.
    bool swapsDefault = screen.reversed(column, row) && (foreground.kind == TerminalColour::Kind::Default ||
                                                         background.kind == TerminalColour::Kind::Default);
    return std::string(code) + " in " + describe(foreground) + " on " + describe(background) +
           (screen.bold(column, row) ? " bold" : "") + (swapsDefault ? " reversed" : "");
}

// Empty for a count of zero, which is how differenceFrom() says that nothing differs. Rows and
// columns count from 0.
std::string differingCells(int count, int column, int row, const std::string& shown, const std::string& expected) {
    if (count == 0) return {};
    return std::to_string(count) + " cells differ, the first at row " + std::to_string(row) + " column " +
           std::to_string(column) + ": " + shown + " where " + expected + " belongs";
}

}  // namespace

bool Multiplexer::installed(MultiplexerKind kind) { return !programOf(kind).empty(); }

// A program that is not on PATH raises no error here and leaves program_ empty; installed() tells
// beforehand.
Multiplexer::Multiplexer(MultiplexerKind kind, const std::string& term, const std::string& settings)
    : kind_(kind), program_(programOf(kind)) {
    // Short and private: a socket path has room for about a hundred bytes, and GNU screen
    // wants its socket folder to be the user's alone.
    std::string pattern = "/tmp/korbot-mux-XXXXXX";
    // mkdtemp writes the real name over the X's, so the pattern must be a writable string and is
    // the directory's path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;
    if (kind_ == MultiplexerKind::Tmux) {
        // The caller's settings come last, so they win over a line above that sets the same
        // option.
        writeFile(directory_ / "tmux.conf", tmuxConfiguration(term) + settings);
    } else {
        writeFile(directory_ / "screenrc", screenConfiguration(term) + settings);
        std::filesystem::create_directory(directory_ / "sockets");
        // A new directory's mode depends on the umask, so it is set to 0700 explicitly.
        std::filesystem::permissions(directory_ / "sockets", std::filesystem::perms::owner_all);
    }
}

Multiplexer::~Multiplexer() {
    // This must come before the directory goes, since the request travels through the socket
    // inside it.
    control(kind_ == MultiplexerKind::Tmux ? std::vector<std::string>{"kill-server"} : std::vector<std::string>{"quit"});
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::filesystem::remove_all(directory_, ignored);
}

std::vector<std::string> Multiplexer::command(const std::vector<std::string>& inner) const {
    std::vector<std::string> words;
    if (kind_ == MultiplexerKind::Tmux) {
        // -S is a socket path for tmux but a session name for screen. control() must use the same
        // values to reach this server.
        words = {program_, "-S", directory_ / "socket", "-f", directory_ / "tmux.conf", "new-session"};
    } else {
        words = {program_, "-c", directory_ / "screenrc", "-S", ScreenSession};
    }
    words.insert(words.end(), inner.begin(), inner.end());
    return words;
}

// screen looks for its sockets in SCREENDIR, so starting it and controlling it both need this
// variable; tmux has the path on its command line.
std::vector<std::string> Multiplexer::environment() const {
    if (kind_ == MultiplexerKind::Tmux) return {};
    return {"SCREENDIR=" + (directory_ / "sockets").string()};
}

// Runs the multiplexer's program once more as a client and splits its output into lines. A failed
// request and one that prints nothing both give an empty list.
std::vector<std::string> Multiplexer::control(const std::vector<std::string>& words) const {
    std::vector<std::string> line;
    if (kind_ == MultiplexerKind::Tmux) line = {program_, "-S", directory_ / "socket"};
    else line = {program_, "-S", ScreenSession, "-X"};
    line.insert(line.end(), words.begin(), words.end());
    PlainRun run = runWithoutTerminal(directory_, line, environment());
    if (run.exitCode != 0) return {};
    std::vector<std::string> lines;
    std::istringstream output(run.standardOutput);
    for (std::string text; std::getline(output, text);) lines.push_back(text);
    return lines;
}

// The pane with its looks as escape sequences, trailing blanks kept (they have colours too),
// played into a terminal of its own.
bool Multiplexer::captureTmux(TerminalScreen& window) const {
    std::vector<std::string> lines = control({"capture-pane", "-p", "-e", "-N"});
    // This also catches a failed capture, which comes back as no lines.
    if (static_cast<int>(lines.size()) != window.rows()) return false;
    // The line break goes before each row but the first: one after the last row would scroll the
    // window up by a row.
    for (std::size_t row = 0; row < lines.size(); ++row) window.feed((row == 0 ? "" : "\r\n") + lines[row]);
    return true;
}

bool Multiplexer::hardcopy(std::vector<std::string>& lines) const {
    std::filesystem::path file = directory_ / "hardcopy";
    // An earlier file must go first, or a failed request would pass off the old window as the
    // present one.
    std::filesystem::remove(file);
    control({"hardcopy", file});
    std::ifstream in(file, std::ios::binary);
    lines.clear();
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return !lines.empty();
}

std::string Multiplexer::differenceFrom(const TerminalScreen& expected) const {
    int differing = 0, firstColumn = 0, firstRow = 0;
    std::string shownCell, expectedCell;
    // Only the first call, which still finds the count at 0, stores its position and texts; later
    // ones just count.
    auto note = [&](int column, int row, std::string shown, std::string wanted) {
        if (differing++ > 0) return;
        firstColumn = column;
        firstRow = row;
        shownCell = std::move(shown);
        expectedCell = std::move(wanted);
    };
    if (kind_ == MultiplexerKind::Tmux) {
        // The same size as the expected screen, so that replayed rows wrap and line up alike.
        TerminalScreen window(expected.columns(), expected.rows());
        if (!captureTmux(window)) return "the pane could not be captured";
        for (int row = 0; row < expected.rows(); ++row) {
            for (int column = 0; column < expected.columns(); ++column) {
                std::string shown = describeCell(window, column, row), wanted = describeCell(expected, column, row);
                if (shown != wanted) note(column, row, shown, wanted);
            }
        }
        return differingCells(differing, firstColumn, firstRow, shownCell, expectedCell);
    }
    std::vector<std::string> lines;
    if (!hardcopy(lines)) return "no hardcopy of the window";
    if (static_cast<int>(lines.size()) != expected.rows()) return std::to_string(lines.size()) + " rows in the hardcopy";
    for (int row = 0; row < expected.rows(); ++row) {
        const std::string& line = lines[static_cast<std::size_t>(row)];
        for (int column = 0; column < expected.columns(); ++column) {
            // The hardcopy leaves out the blanks at a line's end.
            auto shown = static_cast<unsigned char>(column < static_cast<int>(line.size()) ? line[static_cast<std::size_t>(column)] : ' ');
            // The expected character is cut to its low byte to match: U+2588 becomes 0x88 and is
            // reported as byte 136. Two characters with the same low byte therefore count as
            // equal.
            unsigned wanted = expected.character(column, row) & 0xFF;
            if (shown != wanted) note(column, row, "byte " + std::to_string(shown), "byte " + std::to_string(wanted));
        }
    }
    return differingCells(differing, firstColumn, firstRow, shownCell, expectedCell);
}

// Empty when the window cannot be read, so a failure message can still be built.
std::string Multiplexer::windowText() const {
    std::vector<std::string> lines;
    if (kind_ == MultiplexerKind::Tmux) {
        lines = control({"capture-pane", "-p"});
    } else if (hardcopy(lines)) {
        // Only the low eight bits of each character are there: what is not ASCII shows as a dot.
        for (std::string& line : lines) {
            // Bytes from 0x80 up become dots whether char is signed or not: they fail the first
            // test as negatives, or else the second.
            for (char& c : line) c = c >= 0x20 && c < 0x7F ? c : '.';
        }
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace e2e
