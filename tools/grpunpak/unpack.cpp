#include "unpack.h"

#include "group_file.h"
#include "platform/dos_files.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace grpunpak {

namespace {

bool hasPathSeparator(const std::string& name) { return name.find_first_of("/\\") != std::string::npos; }

// An extracted level is a file of the program's own: made fresh, never written through a link.
bool writeMember(const char* name, const std::string& data) {
    std::FILE* file = platform::openDosFile(name, "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    written = std::fclose(file) == 0 && written;
    if (!written) platform::deleteDosFile(name);  // no level cut short
    return written;
}

}  // namespace

bool matchesPattern(const char* pattern, const char* name) {
    // Backtracking over the last '*' is enough for patterns of one kind of wildcard run.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' ||
                   (*pattern != '\0' && std::toupper(static_cast<unsigned char>(*pattern)) ==
                                            std::toupper(static_cast<unsigned char>(*name)))) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

int unpackGroup(const char* groupPath, const std::vector<std::string>& patterns, std::FILE* errors) {
    for (const std::string& pattern : patterns) {
        if (pattern.empty() || hasPathSeparator(pattern)) {
            std::fprintf(errors, "korbot-grpunpak: refusing \"%s\": files are only written into the current directory\n",
                         pattern.c_str());
            return 2;
        }
    }
    // A bare name is a DOS name like every other file of the game directory: any letter case.
    std::FILE* group =
        platform::isDosName(groupPath) ? platform::openDosFile(groupPath, "rb") : platform::openRegularFile(groupPath);
    if (group == nullptr) {
        std::fprintf(errors, "korbot-grpunpak: cannot open %s: %s\n", groupPath, std::strerror(errno));
        return 1;
    }
    std::vector<group_file::Entry> entries;
    std::string error;
    if (!group_file::readDirectory(group, entries, error)) {
        std::fprintf(errors, "korbot-grpunpak: %s is damaged: %s\n", groupPath, error.c_str());
        std::fclose(group);
        return 1;
    }
    int status = 0;
    std::vector<bool> patternMatched(patterns.size(), false);
    for (const group_file::Entry& entry : entries) {
        bool wanted = false;
        for (std::size_t i = 0; i < patterns.size(); ++i) {
            if (matchesPattern(patterns[i].c_str(), entry.name.c_str())) wanted = patternMatched[i] = true;
        }
        if (!wanted) continue;
        if (!platform::isDosName(entry.name.c_str())) {
            std::fprintf(errors, "korbot-grpunpak: refusing member \"%s\" of %s: not a plain file name\n",
                         entry.name.c_str(), groupPath);
            status = 1;
            continue;
        }
        // A file of the same name may be the user's own version of the level: it is kept. Any
        // other entry in its place (a link to nothing, a FIFO) gives way to the extracted file.
        if (platform::dosFilePresent(entry.name.c_str())) {
            std::fprintf(errors, "korbot-grpunpak: %s is already here; kept as it is\n", entry.name.c_str());
            continue;
        }
        std::string data;
        if (!group_file::readMember(group, entry, data, error)) {
            std::fprintf(errors, "korbot-grpunpak: %s: %s\n", groupPath, error.c_str());
            status = 1;
            continue;
        }
        if (!writeMember(entry.name.c_str(), data)) {
            std::fprintf(errors, "korbot-grpunpak: cannot write %s: %s\n", entry.name.c_str(), std::strerror(errno));
            status = 1;
        }
    }
    std::fclose(group);
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        if (!patternMatched[i]) {
            std::fprintf(errors, "korbot-grpunpak: no member of %s matches %s\n", groupPath, patterns[i].c_str());
            status = 1;
        }
    }
    return status;
}

}  // namespace grpunpak
