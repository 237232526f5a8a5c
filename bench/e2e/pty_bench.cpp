// Drives menu programs in an 80 x 25 pseudo-terminal and prints what they cost: bytes from the
// first byte to the complete menu (a start banner included) and per highlight move, CPU while idle, key-to-output latency, the reaction
// to a lone Escape and the peak memory.

#include "pty_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using bench::Clock;
using bench::Driver;

struct Program {
    std::string name;
    std::vector<std::string> command;
    std::string menuText;  // shown once the menu is up
};

struct Figures {
    size_t firstScreenBytes = 0;
    double bytesPerMove = 0;
    double idleCpuMs = 0;
    double keyToFirstByteMs = 0;
    double escapeReactionMs = 0;
    long peakRssKb = 0;
};

// Returns nothing when the menu does not appear within waitForMenu's limit. The order matters:
// first-screen bytes come from a running total, so they are taken before a key is sent, and Escape
// comes last because it may end the program, after which the CPU time and memory could no longer
// be read.
std::optional<Figures> measureIn(const Program& program, const std::string& directory) {
    Driver driver(program.command, directory);
    Figures figures;
    auto first = driver.waitForMenu(program.menuText, 150);
    if (!first) return std::nullopt;
    figures.firstScreenBytes = *first;

    std::vector<double> latencies;
    size_t moveBytes = 0;
    constexpr int Rounds = 4;
    for (int round = 0; round < Rounds; ++round) {
        for (int i = 0; i < 5; ++i) {
            // Even rounds go down five items and odd rounds go back up, so the highlight ends
            // where it began. An unanswered key gives -1 and is kept out of the latencies, but it
            // still counts as a move of 0 bytes in the average.
            auto [latency, bytes] = driver.key(round % 2 == 0 ? VTERM_KEY_DOWN : VTERM_KEY_UP, 30);
            if (latency >= 0) latencies.push_back(latency);
            moveBytes += bytes;
        }
    }
    figures.bytesPerMove = static_cast<double>(moveBytes) / (Rounds * 5);
    std::sort(latencies.begin(), latencies.end());
    // With all 20 keys answered this is element 10, the eleventh smallest, so for an even count it
    // is the upper of the two middle values and no average is taken.
    figures.keyToFirstByteMs = latencies.empty() ? -1 : latencies[latencies.size() / 2];

    // Lets the last highlight move finish drawing, so that its work is not charged to the idle
    // period.
    driver.settle(100);
    double before = driver.cpuMilliseconds();
    auto idleUntil = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < idleUntil) driver.pump(100);
    figures.idleCpuMs = driver.cpuMilliseconds() - before;

    figures.peakRssKb = driver.peakRssKb();
    figures.escapeReactionMs = driver.key(VTERM_KEY_ESCAPE, 50).first;
    return figures;
}

// The scratch directory outlives the program: the Driver is local to measureIn, so the child is
// killed and reaped before the directory is removed.
std::optional<Figures> measure(const Program& program) {
    std::string directory = "/tmp/korbot-bench-XXXXXX";
    if (mkdtemp(directory.data()) == nullptr) return std::nullopt;
    std::optional<Figures> figures = measureIn(program, directory);
    std::string remove = "rm -rf '" + directory + "'";
    if (std::system(remove.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", directory.c_str());
    return figures;
}

// Each item is a tag and a label, so the six items add twelve words after the text, the height,
// the width and the list height of 6. The last label has to contain the menuText given in main, or
// the wait for the menu runs out.
std::vector<std::string> peerMenu(const std::string& program) {
    std::vector<std::string> command{program, "--title", "Main Menu", "--menu", "Pick one", "16", "40", "6"};
    const char* items[] = {"Bot Options", "Player Options", "Map Selection", "Game type", "Enable modem joke",
                           "Save & Launch KOR-BOT"};
    for (int i = 0; i < 6; ++i) {
        command.push_back(std::to_string(i + 1));
        command.emplace_back(items[i]);
    }
    return command;
}

}  // namespace

int main() {
    std::vector<Program> programs{{"korbot-setup", {KORBOT_SETUP_PROGRAM}, "Save & Launch KOR-BOT"}};
    for (const char* peer : {"/usr/bin/whiptail", "/usr/bin/dialog"}) {
        if (access(peer, X_OK) == 0) {
            // Keeps the part after the last slash, so "/usr/bin/dialog" is listed as "dialog".
            programs.push_back({std::strrchr(peer, '/') + 1, peerMenu(peer), "Save & Launch KOR-BOT"});
        }
    }
    std::printf("%-14s %12s %10s %12s %14s %12s %10s\n", "program", "first screen", "per move", "idle CPU 5s",
                "key->1st byte", "lone ESC", "peak RSS");
    for (const Program& program : programs) {
        std::optional<Figures> figures = measure(program);
        if (!figures) {
            std::printf("%-14s did not show its menu\n", program.name.c_str());
            continue;
        }
        std::printf("%-14s %10zu B %8.1f B %9.2f ms %11.3f ms %9.1f ms %7ld kB\n", program.name.c_str(),
                    figures->firstScreenBytes, figures->bytesPerMove, figures->idleCpuMs, figures->keyToFirstByteMs,
                    figures->escapeReactionMs, figures->peakRssKb);
    }
    return 0;
}
