#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// Stand-ins for the outside programs, for tests in a scratch game directory: small shell
// scripts that record their arguments, their working directory, the files they see and copies
// of the files the launch prepares (never a link, which the launch does not make), each run in
// its own folder below RECORD.

namespace launch::testing {

inline constexpr const char* RecordFolder = "RECORD";

struct ProgramRun {
    std::string program;
    std::vector<std::string> arguments;
    std::string directory;
    std::vector<std::string> files;          // the game directory's files, sorted
    std::map<std::string, std::string> seen;  // KOR-BOT.MAP, KOR-BOT.CON, KOR-BOT.INI, COMMIT.DAT as found
};

// Writes an executable stand-in `name` into the current directory; `then` is a shell line run
// after the record is made (the stand-in extractor hands over to the real one there).
inline void installStandIn(const std::string& name, const std::string& then = "") {
    std::filesystem::create_directories(RecordFolder);
    std::ofstream script(name, std::ios::trunc);
    script << "#!/bin/sh\n"
              "run=\"$PWD/" << RecordFolder << "/$(ls \"$PWD/" << RecordFolder << "\" | wc -l)\"\n"
              "mkdir \"$run\"\n"
              "echo '" << name << "' > \"$run/program\"\n"
              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$run/arguments\"\n"
              "pwd > \"$run/directory\"\n"
              "mkdir \"$run/seen\"\n"
              "for f in *; do\n"
              "  [ \"$f\" = " << RecordFolder << " ] && continue\n"
              "  printf '%s\\n' \"$f\" >> \"$run/files\"\n"
              "  upper=$(printf '%s' \"$f\" | tr a-z A-Z)\n"
              "  case \"$upper\" in KOR-BOT.MAP|KOR-BOT.CON|KOR-BOT.INI|COMMIT.DAT) [ -f \"$f\" ] && [ ! -L \"$f\" ] && cp \"$f\" \"$run/seen/$upper\";; esac\n"
              "done\n"
           << then << "\n";
    script.close();
    std::filesystem::permissions(name, std::filesystem::perms::owner_all);
}

inline std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> readLines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The runs of every stand-in in the order they ran.
inline std::vector<ProgramRun> recordedRuns() {
    std::vector<ProgramRun> runs;
    if (!std::filesystem::is_directory(RecordFolder)) return runs;
    for (int i = 0;; ++i) {
        std::filesystem::path folder = std::filesystem::path(RecordFolder) / std::to_string(i);
        if (!std::filesystem::is_directory(folder)) break;
        ProgramRun run;
        std::vector<std::string> program = readLines(folder / "program");
        run.program = program.empty() ? "" : program[0];
        run.arguments = readLines(folder / "arguments");
        std::vector<std::string> directory = readLines(folder / "directory");
        run.directory = directory.empty() ? "" : directory[0];
        run.files = readLines(folder / "files");
        std::sort(run.files.begin(), run.files.end());
        for (const auto& entry : std::filesystem::directory_iterator(folder / "seen")) {
            run.seen[entry.path().filename().string()] = readWhole(entry.path());
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

// The files of the current directory but the record, sorted.
inline std::vector<std::string> gameDirectoryFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        std::string name = entry.path().filename().string();
        if (name != RecordFolder) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace launch::testing
