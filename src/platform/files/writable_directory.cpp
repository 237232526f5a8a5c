#include "platform/files/writable_directory.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool currentDirectoryWritable() {
    char name[] = ".korbot-probe-XXXXXX";
    int file = mkostemp(name, O_CLOEXEC);
    if (file < 0) return false;
    ::close(file);
    return ::unlink(name) == 0;
}

}  // namespace platform
