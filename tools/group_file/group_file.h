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
    uint64_t index = 0;   // its place in the directory, from 0
};

// Where the directory of an open group file stands, for reading it entry by entry: it is read
// in blocks, so a directory of any length costs one block of memory and a read per block.
struct Directory {
    uint32_t count = 0;
    uint64_t length = 0;               // of the file
    uint64_t next = 0;                 // index of the entry that nextEntry gives
    uint64_t nextOffset = 0;           // where that entry's data starts
    std::vector<unsigned char> block;  // entries read ahead, entry `next` at blockAt
    std::size_t blockAt = 0;
};

// Checks that the file is a group file and that its directory lies inside it. False with a
// message in `error` otherwise.
bool openDirectory(std::FILE* file, Directory& directory, std::string& error);
// The next entry of a directory that openDirectory accepted; false after the last one, or with
// a message in `error` when the file cannot be read or the entry's data overruns the file. Only
// a walk to the end shows that every member lies inside the file.
bool nextEntry(std::FILE* file, Directory& directory, Entry& entry, std::string& error);
// Makes nextEntry give `entry` of the same directory again, then the ones after it.
void rewindTo(Directory& directory, const Entry& entry);

// The whole directory at once, for group files known to be small.
bool readDirectory(std::FILE* file, std::vector<Entry>& entries, std::string& error);
// The data of one member of a directory read from the same file.
bool readMember(std::FILE* file, const Entry& entry, std::string& data, std::string& error);
// Copies one member's data to `descriptor` in blocks, so that a member of any size costs a
// block of memory. A failed read leaves a message in `error`, a failed write only errno.
bool copyMember(std::FILE* file, const Entry& entry, int descriptor, std::string& error);

}  // namespace group_file
