/*
 * Moves the process into the given directory; a null one leaves it where it is and counts as
 * success.
 */
#include "platform/files/game_directory.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform {

bool enterGameDirectory(const char* directory, std::string& error) {
    if (directory == nullptr) return true;
    if (chdir(directory) == 0) return true;
    error = std::string("cannot use ") + directory + " as the game directory: " + std::strerror(errno);
    return false;
}

}  // namespace platform
