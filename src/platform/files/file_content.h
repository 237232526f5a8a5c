#pragma once

#include <cstdint>
#include <cstdio>

// What tells one version of a file from another by its bytes alone: its size and a CRC-32 of
// them. File times play no part, since many file systems keep them in whole or even two seconds.
// And what makes a file, or the current directory's entries, last a power cut.

namespace platform {

struct FileContent {
    int64_t size = 0;
    uint32_t checksum = 0;
    bool operator==(const FileContent&) const = default;
};

// The content of the regular file with this DOS name; false when there is none or it cannot be read.
bool dosFileContent(const char* name, FileContent& content);

// Flushes the stream and syncs its file to the disk, then closes it; false when any of it failed.
bool closeDurably(FILE* file);

// Syncs the file with this DOS name to the disk, as it is now. False when there is none or the sync failed.
bool syncDosFile(const char* name);

// Makes the current directory's entries (files created, renamed, deleted) last a power cut.
bool syncCurrentDirectory();

}  // namespace platform
