// Drives menu programs in an 80 x 25 pseudo-terminal and prints what they cost: bytes from the
// first byte to the complete menu (a start banner included) and per highlight move, CPU while idle, key-to-output latency, the reaction
// to a lone Escape and the peak memory.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vector>
#include <vterm.h>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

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

class Driver {
public:
    explicit Driver(const Program& program) {
        terminal_ = vterm_new(25, 80);
        vterm_set_utf8(terminal_, 1);
        vterm_output_set_callback(terminal_, &Driver::sendToProgram, this);
        screen_ = vterm_obtain_screen(terminal_);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
        directory_ = "/tmp/korbot-bench-XXXXXX";
        if (mkdtemp(directory_.data()) == nullptr) std::exit(1);

        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        int slave = -1;
        if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) std::exit(1);
        std::vector<std::string> words = program.command;
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(master_);
            login_tty(slave);
            if (chdir(directory_.c_str()) != 0) _exit(126);
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            unsetenv("COLORTERM");
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(slave);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }

    ~Driver() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        close(master_);
        vterm_free(terminal_);
        std::string remove = "rm -rf '" + directory_ + "'";
        if (std::system(remove.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", directory_.c_str());
    }

    // Reads output for up to `timeoutMs`; the number of bytes read.
    size_t pump(int timeoutMs) {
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
        size_t total = 0;
        while (size_t got = pump(quietMs)) total += got;
        return total;
    }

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
        settle(5);
        auto sent = Clock::now();
        vterm_keyboard_key(terminal_, key, VTERM_MOD_NONE);
        pollfd ready{master_, POLLIN, 0};
        if (poll(&ready, 1, 3000) <= 0) return {-1, 0};
        double latency = millisecondsBetween(sent, Clock::now());
        return {latency, settle(quietMs)};
    }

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
            if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
        }
        return 0;
    }

private:
    static void sendToProgram(const char* bytes, size_t length, void* self) {
        auto* driver = static_cast<Driver*>(self);
        while (length > 0) {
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
    VTermScreen* screen_ = nullptr;
    int master_ = -1;
    pid_t pid_ = -1;
    size_t bytes_ = 0;
    std::string directory_;
};

std::optional<Figures> measure(const Program& program) {
    Driver driver(program);
    Figures figures;
    auto first = driver.waitForMenu(program.menuText, 150);
    if (!first) return std::nullopt;
    figures.firstScreenBytes = *first;

    std::vector<double> latencies;
    size_t moveBytes = 0;
    constexpr int Rounds = 4;
    for (int round = 0; round < Rounds; ++round) {
        for (int i = 0; i < 5; ++i) {
            auto [latency, bytes] = driver.key(round % 2 == 0 ? VTERM_KEY_DOWN : VTERM_KEY_UP, 30);
            if (latency >= 0) latencies.push_back(latency);
            moveBytes += bytes;
        }
    }
    figures.bytesPerMove = static_cast<double>(moveBytes) / (Rounds * 5);
    std::sort(latencies.begin(), latencies.end());
    figures.keyToFirstByteMs = latencies.empty() ? -1 : latencies[latencies.size() / 2];

    driver.settle(100);
    double before = driver.cpuMilliseconds();
    auto idleUntil = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < idleUntil) driver.pump(100);
    figures.idleCpuMs = driver.cpuMilliseconds() - before;

    figures.peakRssKb = driver.peakRssKb();
    figures.escapeReactionMs = driver.key(VTERM_KEY_ESCAPE, 50).first;
    return figures;
}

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
