#include "platform/processes/dosbox_folder.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr char Prefix[] = "korbot-dosbox-";

std::string temporaryDirectory() {
    const char* base = std::getenv("TMPDIR");
    return base != nullptr && base[0] != '\0' ? base : "/tmp";
}

// The process number in a folder name of ours, or 0 when the name is not one of ours.
pid_t makerOf(const char* name) {
    if (std::strncmp(name, Prefix, sizeof Prefix - 1) != 0) return 0;
    const char* digits = name + sizeof Prefix - 1;
    char* end = nullptr;
    errno = 0;
    long pid = std::strtol(digits, &end, 10);
    bool wellFormed = *digits >= '0' && *digits <= '9' && *end == '-' && std::strlen(end + 1) == 6;
    return wellFormed && errno == 0 && pid > 0 && pid <= INT32_MAX ? static_cast<pid_t>(pid) : 0;
}

bool processRuns(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

}  // namespace

std::string makePrivateDirectory() {
    std::string pattern = temporaryDirectory() + "/" + Prefix + std::to_string(getpid()) + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

void removeDeadPrivateDirectories() {
    std::string base = temporaryDirectory();
    DIR* directory = opendir(base.c_str());
    if (directory == nullptr) return;
    while (dirent* entry = readdir(directory)) {
        pid_t maker = makerOf(entry->d_name);
        if (maker == 0 || processRuns(maker)) continue;
        // Only a real folder of our own: in a shared /tmp a name proves nothing.
        std::string path = base + "/" + entry->d_name;
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid()) continue;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    closedir(directory);
}

}  // namespace platform
