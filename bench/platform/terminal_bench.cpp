// Drives the terminal console in a pseudo-terminal of 80 x 25 and measures what a user feels:
// the CPU an idle menu costs, the time from a key's bytes to the first byte of the answer, and
// how long a lone ESC takes to count as the Escape key.

#include "platform/terminal/console.h"
#include "platform/terminal/terminal.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The child: a menu-like loop that polls the keyboard without pause, as the menus do, and
// answers every key by moving a highlight.
[[noreturn]] void runMenuLikeLoop() {
    std::string error;
    if (!platform::openTerminal(error)) _exit(2);
    platform::hideCursor();
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) platform::putCell(x, y, 176, 0x80);
    int selected = 0;
    for (;;) {
        for (int item = 0; item < 6; ++item) {
            for (int x = 24; x < 40; ++x) platform::setCellAttribute(x, 10 + item, item == selected ? 0xF1 : 0x1F);
        }
        while (!platform::keyWaiting()) {
        }
        int key = platform::readKey();
        if (key == 0) key = platform::readKey();
        selected = key == 27 ? (selected == 0 ? 3 : 0) : (selected + 1) % 6;  // Escape jumps, so it shows
    }
}

// Nanoseconds the process has run on a CPU, from the scheduler's own account.
uint64_t cpuNanoseconds(pid_t pid) {
    FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/schedstat").c_str(), "r");
    if (file == nullptr) return 0;
    uint64_t running = 0;
    if (std::fscanf(file, "%" SCNu64, &running) != 1) running = 0;
    std::fclose(file);
    return running;
}

// Reads whatever the child writes until it has been quiet for `quietMs`.
void drain(int master, int quietMs) {
    char bytes[8192];
    pollfd output = {master, POLLIN, 0};
    while (poll(&output, 1, quietMs) > 0) {
        if (read(master, bytes, sizeof bytes) <= 0) return;
    }
}

// Writes `key` and returns the microseconds until the first byte of the answer; -1 for none.
double answerMicroseconds(int master, const char* key, std::size_t length) {
    drain(master, 2);
    pollfd output = {master, POLLIN, 0};
    auto sent = Clock::now();
    if (write(master, key, length) != static_cast<ssize_t>(length)) return -1;
    if (poll(&output, 1, 2000) <= 0) return -1;
    auto answered = Clock::now();
    drain(master, 5);
    return std::chrono::duration<double, std::micro>(answered - sent).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 5;
    winsize size = {};
    size.ws_col = 80;
    size.ws_row = 25;
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (child == 0) runMenuLikeLoop();

    drain(master, 200);  // the first full picture

    uint64_t before = cpuNanoseconds(child);
    auto idleEnd = Clock::now() + std::chrono::seconds(idleSeconds);
    while (Clock::now() < idleEnd) drain(master, 100);
    double idleMs = static_cast<double>(cpuNanoseconds(child) - before) / 1e6;

    std::vector<double> keys;
    for (int i = 0; i < 200; ++i) keys.push_back(answerMicroseconds(master, "\x1b[B", 3));
    std::vector<double> escapes;
    for (int i = 0; i < 20; ++i) escapes.push_back(answerMicroseconds(master, "\x1b", 1));

    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);

    std::printf("idle CPU over %d s:                 %.2f ms (target < 5 ms)\n", idleSeconds, idleMs);
    std::printf("key bytes to first output, median: %.3f ms, worst %.3f ms (target < 0.3 ms)\n",
                median(keys) / 1000.0, *std::max_element(keys.begin(), keys.end()) / 1000.0);
    std::printf("lone ESC to reaction, median:      %.1f ms, worst %.1f ms (target < 40 ms)\n",
                median(escapes) / 1000.0, *std::max_element(escapes.begin(), escapes.end()) / 1000.0);
    bool failed = std::count(keys.begin(), keys.end(), -1.0) + std::count(escapes.begin(), escapes.end(), -1.0) > 0;
    if (failed) std::printf("some keys got no answer\n");
    return failed ? 1 : 0;
}
