#include "platform/processes/dosbox_config.h"

#include "platform/files/dos_files.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace platform {
namespace {

// DOSBox 0.74's sections. An unknown [name] does not end a section: DOSBox goes on feeding the
// lines that follow to the section before it, so an [autoexec] ends only at one of these.
constexpr const char* DosboxSections[] = {"sdl", "dosbox", "render", "cpu", "mixer", "midi", "sblaster",
                                          "gus", "speaker", "joystick", "serial", "dos", "ipx"};

bool hasAny(std::string_view text, const char* characters) {
    return text.find_first_of(std::string_view(characters, std::strlen(characters) + 1)) != std::string_view::npos;
}

// DOSBox's batch reader drops most control bytes, which would change a path or an argument
// without a word; none is let through.
bool hasControlByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// The white space DOSBox trims from every line of a configuration file.
std::string_view trimmed(std::string_view line) {
    const char* blanks = " \t\r\n\f";
    std::size_t first = line.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

enum class LineRole { Setting, StartsAutoexec, EndsAutoexec };

// The name between "[" and "]" of a trimmed section line; false for any other line.
bool sectionName(std::string_view line, std::string& name) {
    std::size_t close = line.find(']');
    if (line.empty() || line[0] != '[' || close == std::string_view::npos) return false;
    name = line.substr(1, close - 1);
    return true;
}

LineRole roleOf(std::string_view line) {
    std::string name;
    if (!sectionName(trimmed(line), name)) return LineRole::Setting;
    if (strcasecmp(name.c_str(), "autoexec") == 0) return LineRole::StartsAutoexec;
    for (const char* section : DosboxSections) {
        if (strcasecmp(name.c_str(), section) == 0) return LineRole::EndsAutoexec;
    }
    return LineRole::Setting;
}

// Calls `visit(line, inAutoexec)` for every line; a section header counts as outside.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
    bool inAutoexec = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(line.size());
        LineRole role = roleOf(line);
        if (role == LineRole::StartsAutoexec) {
            inAutoexec = true;
            continue;
        }
        if (role == LineRole::EndsAutoexec) inAutoexec = false;
        visit(line, inAutoexec);
    }
}

// DOSBox runs [autoexec] as a batch file, which reads %1 and %NAME% as variables.
std::string batchText(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

// The value DOSBox takes for `key` of [section]: the last such line, as DOSBox reads them.
// Empty when none sets it.
std::string settingOf(std::string_view configuration, const char* section, const char* key) {
    std::string value;
    bool inSection = false;
    forEachLine(configuration, [&](std::string_view line, bool inAutoexec) {
        line = trimmed(line);
        if (inAutoexec || line.empty()) return;
        std::string name;
        if (roleOf(line) == LineRole::EndsAutoexec && sectionName(line, name)) {
            inSection = strcasecmp(name.c_str(), section) == 0;
            return;
        }
        std::size_t equals = line.find('=');
        if (!inSection || line[0] == '#' || line[0] == '%' || equals == std::string_view::npos) return;
        if (strcasecmp(std::string(trimmed(line.substr(0, equals))).c_str(), key) == 0) {
            value = trimmed(line.substr(equals + 1));
        }
    });
    return value;
}

std::string firstWord(const std::string& text) { return text.substr(0, text.find_first_of(" \t")); }

bool quotedPath(const std::string& path, std::string& quoted) {
    if (path.empty() || hasAny(path, "\"") || hasControlByte(path)) return false;
    quoted = "\"" + batchText(path) + "\"";
    return true;
}

}  // namespace

bool dosCommandLine(const char* program, const std::vector<std::string>& arguments, std::string& line) {
    if (!isDosName(program) || hasAny(program, " \"<>|") || hasControlByte(program)) return false;
    std::string tail;
    for (const std::string& argument : arguments) {
        if (hasAny(argument, "<>|") || hasControlByte(argument)) return false;
        tail += ' ';
        tail += argument;
    }
    if (tail.size() > DosTailLimit) return false;
    line = program + tail;
    return true;
}

std::string withoutAutoexec(std::string_view configuration) {
    std::string kept;
    forEachLine(configuration, [&](std::string_view line, bool inAutoexec) {
        if (!inAutoexec) kept += line;
    });
    if (!kept.empty() && kept.back() != '\n') kept += '\n';
    return kept;
}

std::vector<std::string> ipxnetCommands(std::string_view configuration) {
    std::vector<std::string> commands;
    forEachLine(configuration, [&](std::string_view line, bool inAutoexec) {
        std::string_view command = trimmed(line);
        if (command.size() > 0 && command[0] == '@') command = trimmed(command.substr(1));
        if (inAutoexec && command.size() > 6 && strncasecmp(command.data(), "ipxnet", 6) == 0 &&
            (command[6] == ' ' || command[6] == '\t')) {
            commands.emplace_back(command);
        }
    });
    return commands;
}

void takeUserChoices(DosboxJob& job, std::string_view userConfiguration) {
    DosboxLink& link = job.link;
    if (link.serialPort >= 1 && link.serialPort <= 4) {
        std::string key = "serial" + std::to_string(link.serialPort);
        std::string type = firstWord(settingOf(userConfiguration, "serial", key.c_str()));
        if (!type.empty() && strcasecmp(type.c_str(), "dummy") != 0 && strcasecmp(type.c_str(), "disabled") != 0) {
            link.serialPort = 0;
            link.serialSetting.clear();
        }
    }
    if (!link.ipx) return;
    // ipx=false is what DOSBox writes into every configuration it makes: not a choice.
    std::string ipx = firstWord(settingOf(userConfiguration, "ipx", "ipx"));
    for (const char* on : {"true", "1", "on", "enabled"}) {
        if (strcasecmp(ipx.c_str(), on) == 0) job.userIpx = true;
    }
    job.ipxnet = ipxnetCommands(userConfiguration);
    if (job.ipxnet.empty() && !link.ipxnet.empty()) job.ipxnet = {link.ipxnet};
}

std::string dosboxConfiguration(const DosboxJob& job) {
    std::string game;
    std::string status;
    if (!quotedPath(job.statusDirectory + "/" + DosboxGameLink, game) || !quotedPath(job.statusDirectory, status)) return {};
    std::string text;
    const DosboxLink& link = job.link;
    if (link.serialPort >= 1 && link.serialPort <= 4 && !link.serialSetting.empty()) {
        if (hasAny(link.serialSetting, "\r\n")) return {};
        text += "[serial]\nserial" + std::to_string(link.serialPort) + "=" + link.serialSetting + "\n";
    }
    if (link.ipx && !job.userIpx) text += "[ipx]\nipx=true\n";
    text += "[autoexec]\n@echo off\n";
    text += "mount c " + game + "\n";
    text += "mount d " + status + "\n";
    text += "c:\n";
    // Without the program DOS would only say "Illegal command" and the status would still be written.
    text += "if not exist " + batchText(job.program) + " exit\n";
    if (link.ipx) {
        for (const std::string& command : job.ipxnet) text += command + "\n";
    }
    // Written before the program starts: a user who closes the DOSBox window ends a game that ran.
    text += "echo ran>d:\\" + std::string(DosboxStatusFile) + "\n";
    text += batchText(job.commandLine) + "\n";
    text += "exit\n";
    return text;
}

}  // namespace platform
