#include "platform/files/writable_directory.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* ProbeName = ".korbot-probe";
// Earlier versions named their probes ".korbot-probe-" and six random characters.
constexpr const char* OlderProbePrefix = ".korbot-probe-";
constexpr std::size_t OlderProbeLength = 20;

}  // namespace

bool currentDirectoryWritable() {
    int file = ::open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (file >= 0) return ::close(file) == 0;
    // Only a file system without unnamed files gets a named probe; any other error is the answer.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    ::unlink(ProbeName);
    file = ::open(ProbeName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (file < 0) return false;
    ::close(file);
    return ::unlink(ProbeName) == 0;
}

void removeProbeLeftovers() {
    ::unlink(ProbeName);
    DIR* directory = opendir(".");
    if (directory == nullptr) return;
    while (dirent* entry = readdir(directory)) {
        if (std::strlen(entry->d_name) == OlderProbeLength &&
            std::strncmp(entry->d_name, OlderProbePrefix, std::strlen(OlderProbePrefix)) == 0) {
            ::unlinkat(dirfd(directory), entry->d_name, 0);
        }
    }
    closedir(directory);
}

}  // namespace platform
