/*
 * Takes a file's size and modification time from its directory entry without opening it, and
 * offers comparisons for such times and stamps. Two stamps are equal only when both size and time
 * agree.
 */
#include "platform/files/file_stamp.h"

#include "platform/files/dos_files.h"

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool operator==(const FileTime& a, const FileTime& b) {
    return a.seconds == b.seconds && a.nanoseconds == b.nanoseconds;
}

bool operator<(const FileTime& a, const FileTime& b) {
    // Nanoseconds count only within the same second: 5 s 900 ns is earlier than 6 s 100 ns.
    return a.seconds < b.seconds || (a.seconds == b.seconds && a.nanoseconds < b.nanoseconds);
}

bool operator==(const FileStamp& a, const FileStamp& b) { return a.size == b.size && a.changed == b.changed; }

bool dosFileStamp(const char* name, FileStamp& stamp) {
    std::string path = dosPath(name);
    struct stat status;
    // lstat does not follow links, so a link gives no stamp even when it leads to a regular file.
    if (path.empty() || lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    stamp.size = status.st_size;
    stamp.changed = {status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
    return true;
}

FileTime fileClockNow() {
    // File times come from the kernel's coarse clock, which may lag the fine one by a tick.
    timespec now;
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return {now.tv_sec, now.tv_nsec};
}

bool syncCurrentDirectory() {
    int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return false;
    bool synced = fsync(directory) == 0;
    return close(directory) == 0 && synced;
}

}  // namespace platform
