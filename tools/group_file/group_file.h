#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The game's group files: the 12-byte signature "KenSilverman", a 32-bit little-endian count,
// count entries of a 12-byte name (terminated only when shorter) and a 32-bit size, then the
// members' data one after the other in the same order.

namespace group_file {

inline constexpr char Signature[] = "KenSilverman";
inline constexpr int SignatureLength = 12;
inline constexpr int NameLength = 12;
inline constexpr int EntryLength = NameLength + 4;
inline constexpr int HeaderLength = SignatureLength + 4;

struct Member {
    std::string name;
    std::string data;
};

// The bytes of a group file holding these members in this order. A name is cut to 12 characters.
std::string buildGroup(const std::vector<Member>& members);
bool writeGroup(const std::string& path, const std::vector<Member>& members);

struct Entry {
    std::string name;
    uint32_t size = 0;
    uint64_t offset = 0;  // where the member's data starts in the file
};

// Reads the directory of an open group file and checks that the file holds all the data it
// promises. False with a message in `error` when the file is not a group file or is cut short.
bool readDirectory(std::FILE* file, std::vector<Entry>& entries, std::string& error);

// The data of one member of a directory read from the same file.
bool readMember(std::FILE* file, const Entry& entry, std::string& data, std::string& error);

}  // namespace group_file
