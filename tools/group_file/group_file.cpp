#include "group_file.h"

#include <cstring>

namespace group_file {

namespace {

void appendLittleEndian(std::string& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

uint32_t littleEndian(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool fileLength(std::FILE* file, uint64_t& length) {
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    long end = std::ftell(file);
    if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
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

bool readDirectory(std::FILE* file, std::vector<Entry>& entries, std::string& error) {
    entries.clear();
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
    uint64_t count = littleEndian(header + SignatureLength);
    // Checked before anything is allocated, so that a wild count cannot exhaust memory.
    uint64_t dataStart = HeaderLength + count * EntryLength;
    if (dataStart > length) {
        error = "cut short: the directory of " + std::to_string(count) + " entries needs " +
                std::to_string(dataStart) + " bytes, the file has " + std::to_string(length);
        return false;
    }
    entries.reserve(count);
    uint64_t offset = dataStart;
    for (uint64_t i = 0; i < count; ++i) {
        unsigned char raw[EntryLength];
        if (std::fread(raw, 1, EntryLength, file) != EntryLength) {
            error = "cannot read the directory";
            return false;
        }
        Entry entry;
        entry.name.assign(reinterpret_cast<const char*>(raw), strnlen(reinterpret_cast<const char*>(raw), NameLength));
        entry.size = littleEndian(raw + NameLength);
        entry.offset = offset;
        offset += entry.size;
        entries.push_back(std::move(entry));
    }
    if (offset > length) {
        error = "cut short: the members need " + std::to_string(offset) + " bytes, the file has " +
                std::to_string(length);
        entries.clear();
        return false;
    }
    return true;
}

bool readMember(std::FILE* file, const Entry& entry, std::string& data, std::string& error) {
    data.assign(entry.size, '\0');
    if (std::fseek(file, static_cast<long>(entry.offset), SEEK_SET) != 0 ||
        std::fread(data.data(), 1, data.size(), file) != data.size()) {
        error = "cannot read " + entry.name;
        data.clear();
        return false;
    }
    return true;
}

}  // namespace group_file
