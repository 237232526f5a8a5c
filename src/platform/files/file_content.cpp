/*
 * Sums up a file by size and CRC-32, read in blocks through the DOS name lookup, and forces files
 * and directory entries to disk. Syncing a file by name opens it for reading and hands the stream
 * to the closing function.
 */
#include "platform/files/file_content.h"

#include "platform/files/dos_files.h"

#include <array>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// The reflected CRC-32 of zip and PNG.
std::array<uint32_t, 256> crcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        // For n = 128 seven shifts leave 1, and the eighth step gives 0xEDB88320.
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

}  // namespace

bool dosFileContent(const char* name, FileContent& content) {
    static const std::array<uint32_t, 256> table = crcTable();
    FILE* file = openDosFile(name, "rb");
    if (file == nullptr) return false;
    // Reset only once the file is open, so a missing file leaves the caller's value alone.
    content = {};
    uint32_t crc = 0xFFFFFFFFu;
    unsigned char block[64 * 1024];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) {
        for (std::size_t i = 0; i < got; ++i) crc = table[(crc ^ block[i]) & 0xFF] ^ (crc >> 8);
        content.size += static_cast<int64_t>(got);
    }
    content.checksum = crc ^ 0xFFFFFFFFu;
    bool read = std::ferror(file) == 0;
    std::fclose(file);
    return read;
}

bool closeDurably(FILE* file) {
    bool synced = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    // fclose comes first in the condition so that the stream is closed even when the sync failed.
    return std::fclose(file) == 0 && synced;
}

bool syncDosFile(const char* name) {
    FILE* file = openDosFile(name, "rb");
    return file != nullptr && closeDurably(file);
}

bool syncCurrentDirectory() {
    int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return false;
    bool synced = fsync(directory) == 0;
    return close(directory) == 0 && synced;
}

}  // namespace platform
