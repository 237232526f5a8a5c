#pragma once

#include <cstdint>
#include <deque>
#include <string>

// Sectioned key/value files: DUKE3D.CFG and COMMIT.DAT.

namespace config {

// A file of millions of tiny lines must cost a few bytes a line, so the records hold offsets:
// every name, key and value is a zero-terminated text in the file's `texts`, an entry's value
// right behind its key. The deques grow without ever copying what they hold.
struct ConfigSection {
    uint32_t name = 0;        // offset in texts: exactly what stood between "[" and "]"
    uint32_t firstEntry = 0;  // its entries run from here up to the next section's first
};

struct ConfigFile {
    std::string texts;                   // starts with the empty text that empty names share
    std::deque<ConfigSection> sections;  // in file order
    std::deque<uint32_t> entries;        // offset of each key (trimmed, never empty) in texts

    int32_t count() const { return static_cast<int32_t>(sections.size()); }
    int32_t count(int32_t section) const;
    const char* name(int32_t section) const { return texts.c_str() + sections[section].name; }
    const char* key(int32_t section, int32_t entry) const;
    const char* value(int32_t section, int32_t entry) const;  // trimmed, may be empty
};

// 1 read; 0 the file cannot be opened (file stays empty); -1 memory ran out.
int readConfigFile(const char* fileName, ConfigFile& file);
// 1 found (value copied, cut to capacity - 1 characters and terminated); 0 not found.
int findConfigValue(const char* section, const char* key, char* destination, int capacity, const ConfigFile& file);
// Changes the first such key in every section of that name; adds nothing.
void setConfigValue(const char* section, const char* key, const char* value, ConfigFile& file);
// A file of the program's own (KOR-BOT.INI), made fresh and synced to disk. 1 written; 0 the
// file cannot be created or written whole.
int writeConfigFile(const char* fileName, const ConfigFile& file);
// The user's own file (COMMIT.DAT) rewritten in its place, its link and permission bits kept.
// 1 written; 0 it cannot be replaced, and then it is as it was.
int replaceConfigFile(const char* fileName, const ConfigFile& file);
void freeConfigFile(ConfigFile& file);

}  // namespace config
