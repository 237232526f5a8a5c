/*
 * Decides where DOSBox's console output is kept, opens that file emptied for a new run, and later
 * searches it for signs of a failed IPX connection. Writing and reading both work the path out
 * from the environment at the moment of the call, so XDG_STATE_HOME and HOME have to stay the same
 * between them.
 */
#include "platform/processes/dosbox_log.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>

namespace platform {
namespace {

bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string currentLogPath() { return dosboxLogPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")); }

// Every folder on the way to `path`'s last name, made private where it is new.
bool makeFoldersFor(const std::string& path) {
    // Starting at 1 skips the root slash: "/s/korbot-setup/dosbox.log" makes /s, then
    // /s/korbot-setup, and leaves the last name to open().
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

std::string dosboxLogPath(const char* stateHome, const char* home) {
    std::string state;
    if (absolute(stateHome)) {
        state = stateHome;
    } else if (absolute(home)) {
        state = std::string(home) + "/.local/state";
    } else {
        return {};
    }
    return state + "/korbot-setup/dosbox.log";
}

int openDosboxLog() {
    std::string path = currentLogPath();
    if (!path.empty() && makeFoldersFor(path)) {
        // O_NOFOLLOW refuses a link only as the last name; links among the folders are followed.
        int log = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (log >= 0) return log;
    }
    return open("/dev/null", O_WRONLY | O_CLOEXEC);
}

bool dosboxLogShowsIpxConnectFailure() {
    std::string path = currentLogPath();
    if (path.empty()) return false;
    std::ifstream log(path, std::ios::binary);
    std::string line;
    while (std::getline(log, line)) {
        if (line.rfind("Timeout connecting to server at ", 0) == 0 ||
            line.rfind("IPX: Unable resolve connection to server", 0) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace platform
