#include "platform/files/dos_files.h"

#include "platform/signals/temporaries.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// DOS knows no letters beyond ASCII; the locale must not fold any other byte.
char upperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperCase(const char* name) {
    std::string upper(name);
    for (char& c : upper) c = upperLetter(c);
    return upper;
}

bool sameDosName(const char* a, const char* b) {
    for (; *a != '\0' && upperLetter(*a) == upperLetter(*b); ++a, ++b) {
    }
    return *a == *b;
}

// The rule that makes one name one file: of the spellings found so far and `spelling`, the
// capitals win, else the first in byte order.
void preferSpelling(std::string& chosen, const std::string& spelling, const std::string& upper) {
    if (chosen == upper) return;
    if (chosen.empty() || spelling == upper || spelling < chosen) chosen = spelling;
}

bool entryExists(const char* path) {
    struct stat status;
    return lstat(path, &status) == 0;
}

// Every entry of the current directory whose name is `name` in some letter case.
std::vector<std::string> spellingsOf(const char* name) {
    std::vector<std::string> found;
    if (DIR* directory = opendir(".")) {
        while (dirent* entry = readdir(directory)) {
            if (sameDosName(entry->d_name, name)) found.emplace_back(entry->d_name);
        }
        closedir(directory);
    }
    return found;
}

// The directory entry that is the file `name`, or empty when there is none.
std::string findEntry(const char* name) {
    std::string upper = upperCase(name);
    if (entryExists(upper.c_str())) return upper;
    std::string chosen;
    for (const std::string& spelling : spellingsOf(name)) preferSpelling(chosen, spelling, upper);
    return chosen;
}

bool isRegularFile(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

bool isShortNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr);
}

// Makes a file of the program's own and gives its descriptor, or -1.
int createOwnFile(const char* name) {
    if (!isDosName(name)) return -1;
    // Whatever stands in its place under any spelling and is not a regular file goes: a link
    // itself, never what it points to. A directory is never removed, and then creation fails.
    for (const std::string& spelling : spellingsOf(name)) {
        struct stat status;
        if (lstat(spelling.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
            unlink(spelling.c_str());
        }
    }
    // The older file goes too: one linked elsewhere must not see the new content.
    std::string existing = findEntry(name);
    struct stat status;
    if (!existing.empty() && lstat(existing.c_str(), &status) == 0 && S_ISREG(status.st_mode)) unlink(existing.c_str());
    return ::open(upperCase(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
}

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a replacement of `name` puts in place (through any links) and its temporary.
bool replacementPlace(const char* name, std::string& target, std::string& temporary) {
    std::string path = dosPath(name);
    if (path.empty()) return false;
    struct stat status;
    if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        char* real = realpath(path.c_str(), nullptr);
        if (real == nullptr) return false;  // a link to nothing: no file of the user's to replace
        target = real;
        std::free(real);
        if (!isRegularFile(target.c_str())) return false;
    } else {
        target = path;
    }
    // A name no user file would have, even beside a file a link leads to outside the game.
    temporary = target + ".korbot-tmp";
    return true;
}

mode_t defaultMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// FAT and exFAT keep no permission bits: there, and through FUSE, fchmod fails with one of these.
bool modesNotKept(int error) { return error == ENOSYS || error == EOPNOTSUPP || error == EPERM; }

void syncDirectory(const std::string& path) {
    int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    ::close(descriptor);
}

}  // namespace

bool isDosName(const char* name) {
    return name != nullptr && name[0] != '\0' && std::strchr(name, '/') == nullptr &&
           std::strchr(name, '\\') == nullptr && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

bool isShortDosName(const char* name) {
    if (name == nullptr) return false;
    int stem = 0;
    while (isShortNameCharacter(name[stem])) ++stem;
    if (stem < 1 || stem > 8) return false;
    if (name[stem] == '\0') return true;
    if (name[stem] != '.') return false;
    const char* extension = name + stem + 1;
    int length = 0;
    while (isShortNameCharacter(extension[length])) ++length;
    return length >= 1 && length <= 3 && extension[length] == '\0';
}

std::string dosPath(const char* name) {
    if (!isDosName(name)) return {};
    std::string existing = findEntry(name);
    return existing.empty() ? upperCase(name) : existing;
}

FILE* openRegularFile(const char* path) {
    // Checked before the open, so that no device is ever opened, and after it, on what was opened.
    struct stat before;
    if (stat(path, &before) != 0) return nullptr;
    if (!S_ISREG(before.st_mode)) {
        errno = S_ISDIR(before.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat status;
    int flags = fcntl(descriptor, F_GETFL);
    FILE* file = nullptr;
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && flags >= 0 &&
        fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0) {
        file = fdopen(descriptor, "rb");
    }
    if (file == nullptr) ::close(descriptor);
    return file;
}

FILE* openDosFile(const char* name, const char* mode) {
    if (mode[0] == 'r' && std::strchr(mode, '+') == nullptr) {
        std::string path = dosPath(name);
        return path.empty() ? nullptr : openRegularFile(path.c_str());
    }
    if (mode[0] != 'w') return nullptr;
    int descriptor = createOwnFile(name);
    if (descriptor < 0) return nullptr;
    FILE* file = fdopen(descriptor, mode);
    if (file == nullptr) ::close(descriptor);
    return file;
}

bool dosFilePresent(const char* name) {
    FILE* file = openDosFile(name, "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

bool dosEntryPresent(const char* name) { return isDosName(name) && !findEntry(name).empty(); }

bool ownFilePresent(const char* name) {
    std::string path = dosPath(name);
    struct stat status;
    return !path.empty() && lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && dosFilePresent(name);
}

bool deleteDosFile(const char* name) {
    std::string path = dosPath(name);
    if (path.empty()) return false;
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool renameDosFile(const char* from, const char* to) {
    std::string source = dosPath(from);
    std::string target = dosPath(to);
    if (source.empty() || target.empty()) return false;
    // Files only: a folder of that name is no file of the name.
    struct stat status;
    if (lstat(source.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return false;
    return std::rename(source.c_str(), target.c_str()) == 0;
}

DosReplacement beginDosReplacement(const char* name) {
    DosReplacement replacement;
    if (!replacementPlace(name, replacement.target, replacement.temporary)) return replacement;
    mode_t mode = defaultMode();
    struct stat status;
    if (stat(replacement.target.c_str(), &status) == 0) {
        // A directory is never replaced; a file the user made read-only is kept as it is.
        if (S_ISDIR(status.st_mode)) return replacement;
        if (S_ISREG(status.st_mode)) {
            if ((status.st_mode & S_IWUSR) == 0) return replacement;
            mode = status.st_mode & 07777;
        }
    }
    unlink(replacement.temporary.c_str());  // left by a stopped replacement, or a link in its place
    int descriptor = ::open(replacement.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                            0600);
    if (descriptor < 0) return replacement;
    if (fchmod(descriptor, mode) == 0 || modesNotKept(errno)) replacement.file = fdopen(descriptor, "wb");
    if (replacement.file == nullptr) {
        ::close(descriptor);
        unlink(replacement.temporary.c_str());
        return replacement;
    }
    replacement.temporarySlot = registerTemporary(replacement.temporary.c_str());
    return replacement;
}

bool finishDosReplacement(DosReplacement& replacement, bool written) {
    if (replacement.file == nullptr) return false;
    bool ok = written && std::fflush(replacement.file) == 0 && fsync(fileno(replacement.file)) == 0;
    // Another writer of the same file (a second copy of the program where nothing can lock)
    // may have put its own temporary in place of ours: that one is not ours to rename or remove.
    struct stat ours, named;
    bool stillOurs = fstat(fileno(replacement.file), &ours) == 0 && lstat(replacement.temporary.c_str(), &named) == 0 &&
                     ours.st_dev == named.st_dev && ours.st_ino == named.st_ino;
    ok = std::fclose(replacement.file) == 0 && ok && stillOurs;
    replacement.file = nullptr;
    ok = ok && std::rename(replacement.temporary.c_str(), replacement.target.c_str()) == 0;
    if (!ok && stillOurs) unlink(replacement.temporary.c_str());
    unregisterTemporary(replacement.temporarySlot);
    replacement.temporarySlot = -1;
    if (!ok) return false;
    // The rename itself must survive a power cut too.
    syncDirectory(directoryOf(replacement.target));
    return true;
}

bool replaceDosFile(const char* name, const void* data, std::size_t size) {
    DosReplacement replacement = beginDosReplacement(name);
    bool written = replacement.file != nullptr && std::fwrite(data, 1, size, replacement.file) == size;
    return finishDosReplacement(replacement, written);
}

void removeReplacementLeftover(const char* name) {
    std::string target;
    std::string temporary;
    if (replacementPlace(name, target, temporary)) unlink(temporary.c_str());
}

char* readTextLine(char* buffer, int limit, FILE* file) {
    if (limit <= 0) return nullptr;
    int length = 0;
    // Files of many megabytes are read this way. The program has one thread, so the stream
    // needs no lock for each character.
    while (length < limit - 1) {
        int c = getc_unlocked(file);
        if (c == EOF) break;
        if (c == 0x1A) {  // Ctrl-Z: the end of the text, also for every later read
            std::fseek(file, 0, SEEK_END);
            break;
        }
        if (c == '\r') {
            int next = getc_unlocked(file);
            if (next == '\n') c = '\n';
            else if (next != EOF) std::ungetc(next, file);
        }
        buffer[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (length == 0) return nullptr;
    buffer[length] = '\0';
    return buffer;
}

bool writeText(const char* text, FILE* file) {
    for (; *text != '\0'; ++text) {
        if (*text == '\n' && putc_unlocked('\r', file) == EOF) return false;
        if (putc_unlocked(*text, file) == EOF) return false;
    }
    return true;
}

std::vector<std::string> findDosFiles(const char* extension) {
    std::map<std::string, std::string> spellings;  // by the name in capitals
    DIR* directory = opendir(".");
    if (directory == nullptr) return {};
    std::size_t extensionLength = std::strlen(extension);
    while (dirent* entry = readdir(directory)) {
        std::size_t length = std::strlen(entry->d_name);
        if (!isShortDosName(entry->d_name) || length <= extensionLength + 1) continue;
        const char* dot = entry->d_name + length - extensionLength - 1;
        if (*dot != '.' || !sameDosName(dot + 1, extension)) continue;
        std::string upper = upperCase(entry->d_name);
        preferSpelling(spellings[upper], entry->d_name, upper);
    }
    closedir(directory);
    std::vector<std::string> names;
    for (const auto& [upper, spelling] : spellings) {
        if (isRegularFile(spelling.c_str())) names.push_back(spelling);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace platform
