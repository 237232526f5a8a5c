#include "platform/files/directory_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

DirectoryLock lockCurrentDirectory() {
    // Deliberately without O_CLOEXEC, and never closed: the programs the launch runs inherit it.
    int directory = ::open(".", O_RDONLY | O_DIRECTORY | O_NOCTTY);
    // A directory that cannot be read cannot be locked this way; the program can still run there.
    if (directory < 0) return DirectoryLock::Unsupported;
    if (flock(directory, LOCK_EX | LOCK_NB) == 0) return DirectoryLock::Held;
    int reason = errno;
    ::close(directory);
    // Other errors (ENOLCK, EOPNOTSUPP, and EBADF from an NFS client that turns flock into a
    // write lock, which a directory cannot be opened for) mean the file system cannot lock.
    return reason == EWOULDBLOCK ? DirectoryLock::Busy : DirectoryLock::Unsupported;
}

}  // namespace platform
