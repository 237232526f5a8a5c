/*
 * Maps DOS names to entries of the current directory and does the file work on the result. The
 * functions that open, test, delete, rename or replace a file first pass its name to dosPath and
 * stop when the path comes back empty. Nothing is cached, so a change of working directory changes
 * which files are meant. The text functions work on streams the caller has opened and convert the
 * line ends themselves.
 */
#include "platform/dos_files.h"

#include "platform/temporaries.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string upperCase(const char* name) {
    std::string upper(name);
    // toupper is undefined for negative values, which a plain char above 127 can have, hence the
    // cast.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// The directory entry whose name equals `name` ignoring case; an exact match wins.
std::string findEntry(const char* name) {
    if (access(name, F_OK) == 0) return name;
    std::string found;
    if (DIR* directory = opendir(".")) {
        while (dirent* entry = readdir(directory)) {
            // readdir gives no fixed order, so the smallest spelling in byte order is taken: of
            // "commit.DAT" and "Commit.dat" the second wins, as capitals sort first.
            if (strcasecmp(entry->d_name, name) == 0 && (found.empty() || entry->d_name < found)) {
                found = entry->d_name;
            }
        }
        closedir(directory);
    }
    return found;
}

bool isPlainFile(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

bool isDosName(const char* name) {
    return name != nullptr && name[0] != '\0' && std::strchr(name, '/') == nullptr &&
           std::strchr(name, '\\') == nullptr && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

std::string dosPath(const char* name) {
    if (!isDosName(name)) return {};
    std::string existing = findEntry(name);
    return existing.empty() ? upperCase(name) : existing;
}

FILE* openDosFile(const char* name, const char* mode) {
    std::string path = dosPath(name);
    if (path.empty()) return nullptr;
    // Never inherited by an outside program: the game must not hold our files open.
    std::string closeOnExec = std::string(mode) + "e";
    return std::fopen(path.c_str(), closeOnExec.c_str());
}

bool dosFilePresent(const char* name) {
    std::string path = dosPath(name);
    // Under Linux fopen can open a directory for reading, and it would wait on a FIFO, so the kind
    // of file is checked first.
    if (path.empty() || !isPlainFile(path.c_str())) return false;
    FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

bool deleteDosFile(const char* name) {
    std::string path = dosPath(name);
    if (path.empty()) return false;
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool renameDosFile(const char* from, const char* to) {
    std::string source = dosPath(from);
    // An existing target keeps its own spelling. Two names that differ only in case resolve to the
    // same entry when one exists, and the rename then changes nothing but succeeds.
    std::string target = dosPath(to);
    if (source.empty() || target.empty()) return false;
    return std::rename(source.c_str(), target.c_str()) == 0;
}

bool replaceDosFile(const char* name, const void* data, std::size_t size) {
    return replaceDosFileWith(name, [&](int descriptor) {
        const char* bytes = static_cast<const char*>(data);
        std::size_t written = 0;
        while (written < size) {
            // write may take only part of the data: after 4 of 10 bytes the next call starts at
            // offset 4 with 6 left. A size of 0 skips the loop and gives an empty file.
            ssize_t step = ::write(descriptor, bytes + written, size - written);
            if (step < 0 && errno == EINTR) continue;
            if (step <= 0) break;
            written += static_cast<std::size_t>(step);
        }
        return written == size;
    });
}

// The descriptor stays owned by this function; writeContent must not close it, as the steps after
// the call still use it.
bool replaceDosFileWith(const char* name, const std::function<bool(int descriptor)>& writeContent) {
    std::string target = dosPath(name);
    if (target.empty()) return false;
    // mkostemp writes the final name into this array, so it cannot be a constant. The name has no
    // directory part, which keeps the file beside the target, where a rename can replace it in one
    // step.
    char temporary[] = "KORBOT-XXXXXX";
    int descriptor = mkostemp(temporary, O_CLOEXEC);
    if (descriptor < 0) return false;
    RegisteredTemporary registered(temporary);
    bool written = writeContent(descriptor);
    // The temporary file is created 0600; give the new file the usual permissions.
    mode_t mask = umask(0);
    // The mask can only be read by setting it, so the old one is put back at once. A mask of 022
    // gives the file 0666 & ~022 = 0644.
    umask(mask);
    // The content must be on disk before the rename, or a power cut could leave the target's name
    // on an incomplete file.
    bool ok = written && fchmod(descriptor, 0666 & ~mask) == 0 && fsync(descriptor) == 0;
    // close stands first so that it runs even when an earlier step failed.
    ok = ::close(descriptor) == 0 && ok;
    ok = ok && std::rename(temporary, target.c_str()) == 0;
    if (!ok) unlink(temporary);
    return ok;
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
            // Moving to the end makes the next call meet EOF at once. Text before the Ctrl-Z on
            // the same line is still returned by this call.
            std::fseek(file, 0, SEEK_END);
            break;
        }
        if (c == '\r') {
            // CR LF counts as one character towards the limit. A lone CR is kept and the character
            // after it put back, so that a second CR can still pair with its LF.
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

// Text that already holds CR LF would come out as CR CR LF. True means the stream took the
// characters; those still buffered can fail when it is flushed or closed.
bool writeText(const char* text, FILE* file) {
    for (; *text != '\0'; ++text) {
        if (*text == '\n' && putc_unlocked('\r', file) == EOF) return false;
        if (putc_unlocked(*text, file) == EOF) return false;
    }
    return true;
}

std::vector<std::string> findDosFiles(const char* extension) {
    std::vector<std::string> names;
    DIR* directory = opendir(".");
    if (directory == nullptr) return names;
    std::size_t extensionLength = std::strlen(extension);
    while (dirent* entry = readdir(directory)) {
        std::size_t length = std::strlen(entry->d_name);
        // At least one character must stand before the dot, which also keeps the pointer below
        // inside the name. For "E1L1.MAP" and "MAP" the dot is at 8 - 3 - 1 = 4.
        if (length > 19 || length <= extensionLength + 1) continue;
        const char* dot = entry->d_name + length - extensionLength - 1;
        if (*dot != '.' || strcasecmp(dot + 1, extension) != 0) continue;
        struct stat status;
        if (stat(entry->d_name, &status) != 0 || S_ISDIR(status.st_mode)) continue;
        names.emplace_back(entry->d_name);
    }
    closedir(directory);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace platform
