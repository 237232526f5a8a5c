#include "group_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

namespace group_file {

namespace {

void appendLittleEndian(std::string& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

uint32_t littleEndian(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Members are copied through a block of this size.
constexpr std::size_t CopyBlock = 1 << 20;
// The directory is read this many entries at a time (256 KiB).
constexpr uint64_t DirectoryBlock = 16384;

// A name ends at its first zero byte or after twelve. Counted here rather than by strnlen: a call
// costs more than the count, for each of up to four billion entries.
std::size_t nameLength(const unsigned char* raw) {
    std::size_t length = 0;
    while (length < NameLength && raw[length] != 0) ++length;
    return length;
}

// The entries from index `first` on, a block of them at most, out of a directory of `count`.
// pread takes them into the block in one call at their own offset; stdio, after a seek, would
// split the read and copy a part of it through its buffer, which costs more than the read.
bool readEntries(std::FILE* file, uint64_t first, uint32_t count, std::vector<unsigned char>& block) {
    auto entries = static_cast<std::size_t>(std::min<uint64_t>(count - first, DirectoryBlock));
    block.resize(entries * EntryLength);
    auto position = static_cast<off_t>(HeaderLength + first * EntryLength);
    for (std::size_t done = 0; done < block.size();) {
        ssize_t got = ::pread(fileno(file), block.data() + done, block.size() - done, position + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Out of the way of the loop over the entries, which rarely comes here.
[[gnu::cold]] void reportOverrun(const Entry& entry, uint64_t length, std::string& error) {
    error = "cut short: the data of " + entry.name + " (entry " + std::to_string(entry.index + 1) + ") ends at byte " +
            std::to_string(entry.offset + entry.size) + ", the file has " + std::to_string(length);
}

bool fileLength(std::FILE* file, uint64_t& length) {
    if (fseeko(file, 0, SEEK_END) != 0) return false;
    off_t end = ftello(file);
    if (end < 0 || fseeko(file, 0, SEEK_SET) != 0) return false;
    length = static_cast<uint64_t>(end);
    return true;
}

}  // namespace

std::string buildGroup(const std::vector<Member>& members) {
    std::string bytes(Signature, SignatureLength);
    appendLittleEndian(bytes, static_cast<uint32_t>(members.size()));
    for (const Member& member : members) {
        std::string name = member.name.substr(0, NameLength);
        name.resize(NameLength, '\0');
        bytes += name;
        appendLittleEndian(bytes, static_cast<uint32_t>(member.data.size()));
    }
    for (const Member& member : members) bytes += member.data;
    return bytes;
}

bool writeGroup(const std::string& path, const std::vector<Member>& members) {
    std::string bytes = buildGroup(members);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

bool openDirectory(std::FILE* file, Directory& directory, std::string& error) {
    directory = Directory{};
    uint64_t length = 0;
    if (!fileLength(file, length)) {
        error = "cannot find the length of the file";
        return false;
    }
    unsigned char header[HeaderLength];
    if (length < HeaderLength || std::fread(header, 1, HeaderLength, file) != HeaderLength) {
        error = "too short for a group file";
        return false;
    }
    if (std::memcmp(header, Signature, SignatureLength) != 0) {
        error = "not a group file (no KenSilverman signature)";
        return false;
    }
    uint32_t count = littleEndian(header + SignatureLength);
    uint64_t dataStart = HeaderLength + uint64_t{count} * EntryLength;
    if (dataStart > length) {
        error = "cut short: the directory of " + std::to_string(count) + " entries needs " +
                std::to_string(dataStart) + " bytes, the file has " + std::to_string(length);
        return false;
    }
    directory.count = count;
    directory.length = length;
    directory.nextOffset = dataStart;
    return true;
}

bool nextEntry(std::FILE* file, Directory& directory, Entry& entry, std::string& error) {
    if (directory.next >= directory.count) return false;
    if (directory.blockAt == directory.block.size()) {
        // At its own offset: reading a member in between leaves the file elsewhere.
        if (!readEntries(file, directory.next, directory.count, directory.block)) {
            error = "cannot read the directory";
            return false;
        }
        directory.blockAt = 0;
    }
    const unsigned char* raw = directory.block.data() + directory.blockAt;
    entry.name.assign(reinterpret_cast<const char*>(raw), nameLength(raw));
    entry.size = littleEndian(raw + NameLength);
    entry.offset = directory.nextOffset;
    entry.index = directory.next;
    // The sum stops at the first member that overruns the file, so it cannot overflow either.
    uint64_t end = entry.offset + entry.size;
    if (end > directory.length) {
        reportOverrun(entry, directory.length, error);
        return false;
    }
    directory.nextOffset = end;
    directory.blockAt += EntryLength;
    ++directory.next;
    return true;
}

void rewindTo(Directory& directory, const Entry& entry) {
    directory.next = entry.index;
    directory.nextOffset = entry.offset;
    directory.block.clear();
    directory.blockAt = 0;
}

bool readDirectory(std::FILE* file, std::vector<Entry>& entries, std::string& error) {
    entries.clear();
    Directory directory;
    if (!openDirectory(file, directory, error)) return false;
    error.clear();
    for (Entry entry; nextEntry(file, directory, entry, error);) entries.push_back(entry);
    if (!error.empty()) entries.clear();
    return error.empty();
}

bool readMember(std::FILE* file, const Entry& entry, std::string& data, std::string& error) {
    data.assign(entry.size, '\0');
    if (fseeko(file, static_cast<off_t>(entry.offset), SEEK_SET) != 0 ||
        std::fread(data.data(), 1, data.size(), file) != data.size()) {
        error = "cannot read " + entry.name;
        data.clear();
        return false;
    }
    return true;
}

bool copyMember(std::FILE* file, const Entry& entry, int descriptor, std::string& error) {
    if (fseeko(file, static_cast<off_t>(entry.offset), SEEK_SET) != 0) {
        error = "cannot read " + entry.name;
        return false;
    }
    std::vector<char> block(std::min<std::size_t>(entry.size, CopyBlock));
    for (uint64_t left = entry.size; left > 0;) {
        std::size_t step = static_cast<std::size_t>(std::min<uint64_t>(left, block.size()));
        if (std::fread(block.data(), 1, step, file) != step) {
            error = "cannot read " + entry.name;
            return false;
        }
        for (std::size_t written = 0; written < step;) {
            ssize_t put = ::write(descriptor, block.data() + written, step - written);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;  // errno says why
            written += static_cast<std::size_t>(put);
        }
        left -= step;
    }
    return true;
}

}  // namespace group_file
