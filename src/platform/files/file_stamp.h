#pragma once

#include <cstdint>

// What tells one version of a file from another without reading it: its size and the time it
// was last changed, as the file system keeps them.

namespace platform {

struct FileTime {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
};

struct FileStamp {
    int64_t size = 0;
    FileTime changed;
};

bool operator==(const FileTime& a, const FileTime& b);
bool operator<(const FileTime& a, const FileTime& b);
bool operator==(const FileStamp& a, const FileStamp& b);

// The stamp of the plain file with this DOS name; false when there is none.
bool dosFileStamp(const char* name, FileStamp& stamp);

// The file system's clock now: a file changed from here on has a time no earlier.
FileTime fileClockNow();

// Makes the current directory's entries (files created, renamed, deleted) last a power cut.
bool syncCurrentDirectory();

}  // namespace platform
