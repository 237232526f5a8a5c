#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Sectioned key/value files: DUKE3D.CFG and COMMIT.DAT.

namespace config {

struct ConfigEntry {
    std::string key;    // trimmed, never empty
    std::string value;  // trimmed, may be empty
};

struct ConfigSection {
    std::string name;  // exactly what stood between "[" and "]"
    std::vector<ConfigEntry> entries;
    int32_t count() const { return static_cast<int32_t>(entries.size()); }
};

struct ConfigFile {
    std::vector<ConfigSection> sections;
    int32_t count() const { return static_cast<int32_t>(sections.size()); }
};

// 1 read; 0 the file cannot be opened (file stays empty); -1 memory ran out.
int readConfigFile(const char* fileName, ConfigFile& file);
// 1 found (value copied, cut to capacity - 1 characters and terminated); 0 not found.
int findConfigValue(const char* section, const char* key, char* destination, int capacity, const ConfigFile& file);
// Changes the first such key in every section of that name; adds nothing.
void setConfigValue(const char* section, const char* key, const char* value, ConfigFile& file);
// A file of the program's own (KOR-BOT.INI), made fresh. 1 written; 0 the file cannot be created.
int writeConfigFile(const char* fileName, const ConfigFile& file);
// The user's own file (COMMIT.DAT) rewritten in its place, its link and permission bits kept.
// 1 written; 0 it cannot be replaced, and then it is as it was.
int replaceConfigFile(const char* fileName, const ConfigFile& file);
void freeConfigFile(ConfigFile& file);

}  // namespace config
