// Reads DUKE3D.CFG files of many megabytes made of the tiniest lines there are, as start-up
// does (the modem and serial defaults) and as a launch does (read, set the player name, write
// KOR-BOT.INI), each in a child process of its own, and prints the time and the child's peak
// memory beside the bound of three times the file's size and 16 MiB.
//
// Usage: korbot-config-bench [MEGABYTES]   (default 100)

#include "config/config_file.h"
#include "shell/startup.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Shape {
    const char* name;
    const char* head;  // written once
    const char* line;  // then repeated up to the size
};

constexpr Shape Shapes[] = {
    {"K=V lines", "[Comm Setup]\n", "K=V\n"},
    {"[] lines", "", "[]\n"},
};

struct Step {
    const char* name;
    void (*run)();
};

void startUp() { shell::readCommDefaults(); }

void launch() {
    config::ConfigFile file;
    if (config::readConfigFile("DUKE3D.CFG", file) != 1) std::exit(3);
    config::setConfigValue("Comm Setup", "PlayerName", "\"Duke\"", file);
    if (config::writeConfigFile("KOR-BOT.INI", file) != 1) std::exit(3);
    config::freeConfigFile(file);
}

constexpr Step Steps[] = {{"start-up", startUp}, {"launch", launch}};

bool writeShape(const Shape& shape, long long bytes) {
    std::FILE* file = std::fopen("DUKE3D.CFG", "wb");
    if (file == nullptr) return false;
    std::string block;
    while (block.size() < 65536) block += shape.line;
    long long written = std::fputs(shape.head, file) >= 0 ? static_cast<long long>(std::string(shape.head).size()) : -1;
    while (written >= 0 && written < bytes) {
        std::size_t step = static_cast<std::size_t>(std::min<long long>(bytes - written, static_cast<long long>(block.size())));
        step -= step % std::string(shape.line).size();
        if (step == 0) break;
        if (std::fwrite(block.data(), 1, step, file) != step) written = -1;
        else written += static_cast<long long>(step);
    }
    return std::fclose(file) == 0 && written >= 0;
}

// The seconds the step took in a child, and the child's peak resident memory in KiB.
bool measure(const Step& step, double& seconds, long& peakKb) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        auto start = std::chrono::steady_clock::now();
        step.run();
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        _exit(write(pipeEnds[1], &took, sizeof took) == sizeof took ? 0 : 4);
    }
    close(pipeEnds[1]);
    bool got = read(pipeEnds[0], &seconds, sizeof seconds) == sizeof seconds;
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    peakKb = usage.ru_maxrss;
    return got;
}

}  // namespace

int main(int argc, char** argv) {
    long long megabytes = argc > 1 ? std::atoll(argv[1]) : 100;
    if (megabytes <= 0) {
        std::fprintf(stderr, "usage: korbot-config-bench [MEGABYTES]\n");
        return 2;
    }
    std::string scratch = (std::filesystem::temp_directory_path() / "korbot-config-bench-XXXXXX").string();
    if (mkdtemp(scratch.data()) == nullptr || chdir(scratch.c_str()) != 0) return 1;
    int status = 0;
    long long bytes = megabytes * 1000 * 1000;
    long boundKb = static_cast<long>((3 * bytes) / 1024 + 16 * 1024);
    std::printf("%-10s %-9s %8s %10s %10s\n", "shape", "step", "seconds", "peak MiB", "bound MiB");
    for (const Shape& shape : Shapes) {
        if (!writeShape(shape, bytes)) {
            std::fprintf(stderr, "cannot write the file\n");
            status = 1;
            break;
        }
        for (const Step& step : Steps) {
            double seconds = 0;
            long peakKb = 0;
            if (!measure(step, seconds, peakKb)) {
                std::printf("%-10s %-9s failed\n", shape.name, step.name);
                status = 1;
                continue;
            }
            std::printf("%-10s %-9s %8.2f %10.1f %10.1f%s\n", shape.name, step.name, seconds, peakKb / 1024.0,
                        boundKb / 1024.0, peakKb > boundKb || seconds > 5 ? "  over" : "");
        }
    }
    std::filesystem::remove_all(scratch);
    return status;
}
