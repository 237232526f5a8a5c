#include "unpack.h"

#include "group_file.h"
#include "platform/files/dos_files.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace grpunpak {

namespace {

bool hasPathSeparator(const std::string& name) { return name.find_first_of("/\\") != std::string::npos; }

// An extracted level is a file of the program's own: made fresh, never written through a link,
// and copied in blocks. A failed read leaves a message in `error`, a failed write only errno.
bool writeMember(std::FILE* group, const group_file::Entry& entry, std::string& error) {
    std::FILE* file = platform::openDosFile(entry.name.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = group_file::copyMember(group, entry, fileno(file), error);
    written = std::fclose(file) == 0 && written;
    if (!written) platform::deleteDosFile(entry.name.c_str());  // no level cut short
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

namespace {

// A text as messages show it: a name may hold any bytes, and control bytes are escaped, as
// in "\x1b", so that none reaches the terminal.
std::string shownText(const std::string& text) {
    std::string shown;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

// Every message goes through shownText, names and all.
void report(std::FILE* errors, const std::string& message) {
    std::fprintf(errors, "korbot-grpunpak: %s\n", shownText(message).c_str());
}

// Whether any of the patterns matches the name; each one that does is marked in `matched`.
bool matchesAny(const std::vector<std::string>& patterns, const std::string& name, std::vector<bool>& matched) {
    bool wanted = false;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        if (matchesPattern(patterns[i].c_str(), name.c_str())) wanted = matched[i] = true;
    }
    return wanted;
}

// Where the wanted members lie in the directory: from `first` to the entry of index `last`.
struct Wanted {
    bool any = false;
    group_file::Entry first;
    uint64_t last = 0;
};

// Walks the whole directory before anything is written, so that nothing comes out of a file
// whose directory or data overrun it. Noting where the wanted members lie spares a second walk
// over the rest, and all of it when none is wanted.
bool findWanted(std::FILE* group, group_file::Directory& directory, const std::vector<std::string>& patterns,
                std::vector<bool>& matched, Wanted& wanted, std::string& error) {
    if (!group_file::openDirectory(group, directory, error)) return false;
    error.clear();
    for (group_file::Entry entry; group_file::nextEntry(group, directory, entry, error);) {
        if (!matchesAny(patterns, entry.name, matched)) continue;
        if (!wanted.any) wanted.first = entry;
        wanted.any = true;
        wanted.last = entry.index;
    }
    return error.empty();
}

int extractWanted(std::FILE* group, const char* groupPath, group_file::Directory& directory, const Wanted& wanted,
                  const std::vector<std::string>& patterns, std::vector<bool>& matched, std::FILE* errors) {
    int status = 0;
    std::string error;
    group_file::rewindTo(directory, wanted.first);
    for (group_file::Entry entry; group_file::nextEntry(group, directory, entry, error);) {
        if (entry.index > wanted.last) break;
        if (!matchesAny(patterns, entry.name, matched)) continue;
        if (!platform::isDosName(entry.name.c_str())) {
            report(errors, "refusing member \"" + entry.name + "\" of " + groupPath + ": not a plain file name");
            status = 1;
            continue;
        }
        // A file of the same name may be the user's own version of the level: it is kept. Any
        // other entry in its place (a link to nothing, a FIFO) gives way to the extracted file.
        if (platform::dosFilePresent(entry.name.c_str())) {
            report(errors, entry.name + " is already here; kept as it is");
            continue;
        }
        error.clear();
        if (!writeMember(group, entry, error)) {
            report(errors, error.empty() ? "cannot write " + entry.name + ": " + std::strerror(errno)
                                         : std::string(groupPath) + ": " + error);
            status = 1;
        }
        error.clear();
    }
    if (!error.empty()) {
        report(errors, std::string(groupPath) + ": " + error);
        status = 1;
    }
    return status;
}

int unpackMembers(const char* groupPath, const std::vector<std::string>& patterns, std::FILE* errors) {
    for (const std::string& pattern : patterns) {
        if (pattern.empty() || hasPathSeparator(pattern)) {
            report(errors, "refusing \"" + pattern + "\": files are only written into the current directory");
            return 2;
        }
    }
    // A bare name is a DOS name like every other file of the game directory: any letter case.
    std::FILE* group =
        platform::isDosName(groupPath) ? platform::openDosFile(groupPath, "rb") : platform::openRegularFile(groupPath);
    if (group == nullptr) {
        report(errors, std::string("cannot open ") + groupPath + ": " + std::strerror(errno));
        return 1;
    }
    group_file::Directory directory;
    std::vector<bool> matched(patterns.size(), false);
    Wanted wanted;
    std::string error;
    if (!findWanted(group, directory, patterns, matched, wanted, error)) {
        report(errors, std::string(groupPath) + " is damaged: " + error);
        std::fclose(group);
        return 1;
    }
    int status = wanted.any ? extractWanted(group, groupPath, directory, wanted, patterns, matched, errors) : 0;
    std::fclose(group);
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        if (!matched[i]) {
            report(errors, std::string("no member of ") + groupPath + " matches " + patterns[i]);
            status = 1;
        }
    }
    return status;
}

}  // namespace

int unpackGroup(const char* groupPath, const std::vector<std::string>& patterns, std::FILE* errors) {
    try {
        return unpackMembers(groupPath, patterns, errors);
    } catch (const std::exception& failure) {
        // Nothing the input holds may end in an abort; what was written so far stays whole.
        report(errors, std::string("cannot go on: ") + failure.what());
        return 1;
    }
}

}  // namespace grpunpak
