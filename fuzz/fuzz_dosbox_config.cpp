// Any directory names, command-line arguments and user configuration: the [autoexec] that DOSBox
// makes of our configuration runs exactly the fixed lines of the launch, the user's ipxnet
// commands for a network game, and the one command line, each as it was meant; and the user's
// configuration, once its [autoexec] is taken out, adds no line to it.

#include "fuzz_support.h"

#include "platform/processes/dosbox_config.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <optional>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

namespace {

using namespace platform;

constexpr const char* KnownSections[] = {"sdl", "dosbox", "render", "cpu", "mixer", "midi", "sblaster", "gus",
                                         "speaker", "joystick", "serial", "dos", "ipx", "autoexec"};

// DOSBox 0.74's trim: a line of nothing but white space stays as it is.
std::string trimmedBlanks(const std::string& line) {
    const char* blanks = " \r\t\f\n";
    std::size_t first = line.find_first_not_of(blanks);
    if (first == std::string::npos) return line;
    return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

// DOSBox 0.74 reading one configuration file: every line trimmed; empty lines and lines that
// begin with '%', '#', a blank or a line feed skipped; "[name]" switches to a known section and
// leaves an unknown name in the section before. The lines of [autoexec] then run as a batch
// file, whose reader drops control bytes other than tab, backspace and escape.
std::vector<std::string> autoexecLines(const std::string& text) {
    std::vector<std::string> lines;
    bool inAutoexec = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = trimmedBlanks(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || std::string_view("%#\0 \n", 5).find(line[0]) != std::string_view::npos) continue;
        if (line[0] == '[') {
            std::size_t close = line.find(']');
            if (close == std::string::npos) continue;
            std::string name = line.substr(1, close - 1);
            for (const char* section : KnownSections) {
                if (strcasecmp(name.c_str(), section) == 0) inAutoexec = strcasecmp(section, "autoexec") == 0;
            }
            continue;
        }
        if (!inAutoexec) continue;
        std::string kept;
        for (char c : line) {
            auto byte = static_cast<unsigned char>(c);
            if (byte > 31 || byte == 0x1b || byte == '\t' || byte == 8) kept += c;
        }
        lines.push_back(kept);
    }
    return lines;
}

// What the batch file runs: "%%" is one '%'; any other '%' would read a variable.
std::optional<std::string> expanded(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '%') {
            out += line[i];
            continue;
        }
        if (i + 1 >= line.size() || line[i + 1] != '%') return std::nullopt;
        out += '%';
        ++i;
    }
    return out;
}

bool expandsTo(const std::string& line, const std::string& meant) {
    std::optional<std::string> ran = expanded(line);
    return ran.has_value() && *ran == meant;
}

// DOSBox trims the line, so blanks after the last argument are not passed.
std::string withoutTrailingBlanks(std::string line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    DosboxJob job;
    job.link.ipx = input.ConsumeBool();
    job.link.serialPort = input.ConsumeIntegralInRange(0, 5);
    job.link.serialSetting = input.ConsumeRandomLengthString(80);
    job.program = input.ConsumeBool() ? "COMMIT.EXE" : "DUKE3D.EXE";
    // Our own tunnel command, when the user's configuration has none of theirs.
    const char* tunnels[] = {"", "ipxnet startserver 2130", "ipxnet connect localhost 2130"};
    job.link.ipxnet = tunnels[input.ConsumeIntegralInRange(0, 2)];
    job.statusDirectory = input.ConsumeRandomLengthString(300);
    std::vector<std::string> arguments(input.ConsumeIntegralInRange<std::size_t>(0, 6));
    for (std::string& argument : arguments) argument = input.ConsumeRandomLengthString(60);
    const std::string user = input.ConsumeRemainingBytesAsString();

    // The user's own configuration goes first; none of it may run.
    FUZZ_CHECK(autoexecLines(withoutAutoexec(user)).empty());

    if (!dosCommandLine(job.program.c_str(), arguments, job.commandLine)) return 0;
    FUZZ_CHECK(job.commandLine.size() <= job.program.size() + DosTailLimit);
    takeUserChoices(job, user);
    const std::string ours = dosboxConfiguration(job);
    if (ours.empty()) return 0;

    std::string line = job.program;
    for (const std::string& argument : arguments) line += " " + argument;
    const std::vector<std::string> ran = autoexecLines(ours);
    const std::size_t ipxnet = job.link.ipx ? job.ipxnet.size() : 0;
    FUZZ_CHECK(ran.size() == 8 + ipxnet);
    FUZZ_CHECK(expandsTo(ran[0], "@echo off"));
    FUZZ_CHECK(expandsTo(ran[1], "mount c \"" + job.statusDirectory + "/" + DosboxGameLink + "\""));
    FUZZ_CHECK(expandsTo(ran[2], "mount d \"" + job.statusDirectory + "\""));
    FUZZ_CHECK(expandsTo(ran[3], "c:"));
    FUZZ_CHECK(expandsTo(ran[4], "if not exist " + job.program + " exit"));
    for (std::size_t i = 0; i < ipxnet; ++i) {
        FUZZ_CHECK(strncasecmp(ran[5 + i].c_str(), "ipxnet", 6) == 0);
        FUZZ_CHECK(autoexecLines("[autoexec]\n" + job.ipxnet[i]) == std::vector<std::string>{ran[5 + i]});
    }
    FUZZ_CHECK(expandsTo(ran[5 + ipxnet], "echo ran>d:\\" + std::string(DosboxStatusFile)));
    FUZZ_CHECK(expandsTo(ran[6 + ipxnet], withoutTrailingBlanks(line)));
    FUZZ_CHECK(expandsTo(ran[7 + ipxnet], "exit"));

    // Nor does any text add a line anywhere else: a serial port and IPX are a header and one
    // setting each.
    bool serial = job.link.serialPort >= 1 && job.link.serialPort <= 4 && !job.link.serialSetting.empty();
    bool ipx = job.link.ipx && !job.userIpx;
    std::size_t lines = 0;
    for (char c : ours) lines += c == '\n' ? 1 : 0;
    FUZZ_CHECK(lines == 9 + ipxnet + (serial ? 2 : 0) + (ipx ? 2 : 0));
    return 0;
}
