/*
 * Starts a program on a pseudo-terminal and feeds what it writes into a libvterm screen, so that
 * callers can wait for text to appear and measure the answers to keys. Output moves only when a
 * caller pumps: pump reads the master side into the terminal and adds to a running byte count, and
 * settle, waitForMenu and key are built on it. Keys take the other way, encoded by libvterm and
 * handed to a callback that writes them to the master. CPU time and peak memory come from /proc
 * and so need the program to be still running.
 */
#pragma once

// An 80 x 25 pseudo-terminal read back through libvterm, with a program started in it: what the
// benchmarks drive.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vector>
#include <vterm.h>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Owns the child process, the master descriptor and the terminal, and releases all three in the
// destructor, which is why it cannot be copied.
class Driver {
public:
    // Starts `command` (program path first) in `directory`, which the caller owns.
    Driver(const std::vector<std::string>& command, const std::string& directory) : directory_(directory) {
        terminal_ = vterm_new(25, 80);
        vterm_set_utf8(terminal_, 1);
        // Encoded keys pass through this callback, and so do the terminal's own replies to queries
        // from the program, which may be waiting for them.
        vterm_output_set_callback(terminal_, &Driver::sendToProgram, this);
        screen_ = vterm_obtain_screen(terminal_);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        int slave = -1;
        if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) std::exit(1);
        // execv wants writable char pointers, so they point into this copy, which must not change
        // once argv is filled.
        std::vector<std::string> words = command;
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(master_);
            // Makes the slave side the controlling terminal and the standard input, output and
            // error of a new session.
            login_tty(slave);
            if (chdir(directory_.c_str()) != 0) _exit(126);
            // Fixes the terminal type, locale and colour hint, so that the figures do not depend
            // on the terminal the benchmark is run from.
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            unsetenv("COLORTERM");
            execv(argv[0], argv.data());
            _exit(127);
        }
        // With the parent's copy closed, the master reports a hangup once the program's side is
        // gone.
        close(slave);
        // pump reads until nothing is left; on a blocking descriptor its last read would wait for
        // more output.
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }

    ~Driver() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        close(master_);
        vterm_free(terminal_);
    }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Reads output for up to `timeoutMs`; the number of bytes read.
    size_t pump(int timeoutMs) {
        // The timeout covers only the wait for the first byte; after that, whatever is ready is
        // drained without waiting. Returns 0 on a timeout and also when the program has gone.
        pollfd ready{master_, POLLIN, 0};
        if (poll(&ready, 1, timeoutMs) <= 0) return 0;
        size_t total = 0;
        char buffer[16384];
        for (;;) {
            ssize_t got = read(master_, buffer, sizeof buffer);
            if (got <= 0) break;
            vterm_input_write(terminal_, buffer, static_cast<size_t>(got));
            total += static_cast<size_t>(got);
        }
        bytes_ += total;
        return total;
    }

    // Reads until nothing has come for `quietMs`; the bytes read.
    size_t settle(int quietMs) {
        // Each chunk restarts the quiet period, so output arriving every 20 ms keeps settle(30)
        // going.
        size_t total = 0;
        while (size_t got = pump(quietMs)) total += got;
        return total;
    }

    // Looks at one row at a time, so text that wraps onto the next row is not found.
    bool shows(const std::string& text) const {
        for (int row = 0; row < 25; ++row) {
            char line[512];
            VTermRect rect{row, row + 1, 0, 80};
            size_t length = vterm_screen_get_text(screen_, line, sizeof line, rect);
            if (std::string(line, length).find(text) != std::string::npos) return true;
        }
        return false;
    }

    // The bytes from the program's first one until the menu shows, and the quiet after it.
    std::optional<size_t> waitForMenu(const std::string& text, int quietMs) {
        // Gives up after 20 seconds. The result is the total since the program started, so it is
        // the size of the first screen only if no key has been sent before.
        auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!shows(text)) {
            if (Clock::now() > deadline) return std::nullopt;
            pump(quietMs);
        }
        settle(quietMs);
        return bytes_;
    }

    // Sends a key; the time until the first byte of the answer, and the answer's size.
    std::pair<double, size_t> key(VTermKey key, int quietMs) {
        // Drains late output first, so that it is not taken for the answer to this key. Without an
        // answer in 3 seconds the result is -1 and 0 bytes; a hangup also ends the wait, so a
        // program that exits silently still gives a time.
        settle(5);
        auto sent = Clock::now();
        press(key);
        pollfd ready{master_, POLLIN, 0};
        if (poll(&ready, 1, 3000) <= 0) return {-1, 0};
        double latency = millisecondsBetween(sent, Clock::now());
        return {latency, settle(quietMs)};
    }

    // libvterm picks the byte sequence by the modes the program has set, such as application
    // cursor keys.
    void press(VTermKey key) { vterm_keyboard_key(terminal_, key, VTERM_MOD_NONE); }

    int masterDescriptor() const { return master_; }
    pid_t pid() const { return pid_; }

    // The first number in schedstat is the time spent on the CPU in nanoseconds: 2500000 gives
    // 2.5. An unreadable file gives 0.
    double cpuMilliseconds() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/schedstat");
        double nanoseconds = 0;
        in >> nanoseconds;
        return nanoseconds / 1e6;
    }

    long peakRssKb() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(in, line)) {
            // Skips the six characters of "VmHWM:"; strtol passes over the blanks and stops before
            // the unit.
            if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
        }
        return 0;
    }

private:
    static void sendToProgram(const char* bytes, size_t length, void* self) {
        auto* driver = static_cast<Driver*>(self);
        while (length > 0) {
            // The master is non-blocking, so a full buffer gives EAGAIN and the write is tried
            // again; a short write goes on from where it stopped. Other errors drop the rest.
            ssize_t written = write(driver->master_, bytes, length);
            if (written <= 0) {
                if (errno == EAGAIN || errno == EINTR) continue;
                return;
            }
            bytes += written;
            length -= static_cast<size_t>(written);
        }
    }

    VTerm* terminal_ = nullptr;
    // Belongs to terminal_ and is freed with it.
    VTermScreen* screen_ = nullptr;
    int master_ = -1;
    pid_t pid_ = -1;
    // Counts everything read since the start and is not reset between measurements.
    size_t bytes_ = 0;
    std::string directory_;
};

}  // namespace bench
