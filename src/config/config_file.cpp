#include "config/config_file.h"

#include "common/text.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_content.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

namespace config {

namespace {

// The line reader's limit: pieces of at most 499 characters.
constexpr int PieceLimit = 500;

enum class State { Start, SectionName, Key, Value, Comment };

// Appends a text and its terminator and gives where it begins. Offsets are 32 bits: a file
// whose texts would pass that counts as memory run out.
uint32_t appendText(ConfigFile& file, std::string_view text) {
    std::size_t at = file.texts.size();
    if (at + text.size() + 1 > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
    file.texts.append(text.data(), text.size()).push_back('\0');
    return static_cast<uint32_t>(at);
}

// An entry is its key with the value right behind it.
uint32_t appendEntry(ConfigFile& file, std::string_view key, std::string_view value) {
    uint32_t at = appendText(file, key);
    appendText(file, value);
    return at;
}

void addSection(ConfigFile& file, std::string_view name) {
    if (file.sections.size() >= static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) throw std::bad_alloc();
    uint32_t offset = name.empty() ? 0 : appendText(file, name);
    file.sections.push_back(ConfigSection{offset, static_cast<uint32_t>(file.entries.size())});
}

// One piece is parsed as a line of its own; only a piece that ends in Value leaves an entry.
// The characters a state collects are one run of the piece, so each run is cut off and
// trimmed where it stands.
void parsePiece(char* piece, ConfigFile& file) {
    State state = State::Start;
    char* collected = nullptr;
    std::string_view key;
    char* at = piece;
    for (; *at != '\0' && *at != '\n'; ++at) {
        char c = *at;
        switch (state) {
        case State::Start:
            if (c == ' ' || c == '\t') break;
            if (c == ';') {
                return;  // a comment: nothing further on counts
            } else if (c == '[') {
                state = State::SectionName;
                collected = at + 1;
            } else if (!file.sections.empty()) {
                // Before the first header nothing but a header or a comment counts.
                state = State::Key;
                collected = at;
            }
            break;
        case State::SectionName:
            if (c == ']') {
                addSection(file, std::string_view(collected, static_cast<std::size_t>(at - collected)));
                return;  // text after a header is ignored
            }
            break;
        case State::Key:
            if (c == '=') {
                *at = '\0';
                key = std::string_view(collected, common::trimText(collected, static_cast<std::size_t>(at - collected)));
                collected = at + 1;
                state = State::Value;
            }
            break;
        case State::Value:
        case State::Comment:
            break;
        }
    }
    // A key of nothing but a lone CR and blanks trims away to nothing; an entry needs a key.
    if (state == State::Value && !key.empty()) {
        *at = '\0';
        std::string_view value(collected, common::trimText(collected, static_cast<std::size_t>(at - collected)));
        file.entries.push_back(appendEntry(file, key, value));
    }
}

std::size_t entryEnd(const ConfigFile& file, std::size_t section) {
    return section + 1 < file.sections.size() ? file.sections[section + 1].firstEntry : file.entries.size();
}

// Calls `visit(entry index)` for the first entry with that key in every section of that name;
// stops when `visit` returns false.
template <typename Visit>
void forFirstEntries(const ConfigFile& file, const char* section, const char* key, Visit visit) {
    // `visit` may append to the texts, which moves them: their start is taken afresh each time.
    for (std::size_t s = 0; s < file.sections.size(); ++s) {
        if (!common::sameName(file.texts.c_str() + file.sections[s].name, section)) continue;
        const char* texts = file.texts.c_str();
        auto first = file.entries.begin() + file.sections[s].firstEntry;
        auto end = file.entries.begin() + static_cast<std::ptrdiff_t>(entryEnd(file, s));
        auto found = std::find_if(first, end, [&](uint32_t entry) { return common::sameName(texts + entry, key) == 1; });
        if (found != end && !visit(static_cast<std::size_t>(found - file.entries.begin()))) return;
    }
}

const char* valueAt(const ConfigFile& file, std::size_t entry) {
    const char* key = file.texts.c_str() + file.entries[entry];
    return key + std::strlen(key) + 1;
}

}  // namespace

int32_t ConfigFile::count(int32_t section) const {
    return static_cast<int32_t>(entryEnd(*this, static_cast<std::size_t>(section)) - sections[section].firstEntry);
}

const char* ConfigFile::key(int32_t section, int32_t entry) const {
    return texts.c_str() + entries[sections[section].firstEntry + static_cast<uint32_t>(entry)];
}

const char* ConfigFile::value(int32_t section, int32_t entry) const {
    return valueAt(*this, sections[section].firstEntry + static_cast<uint32_t>(entry));
}

int readConfigFile(const char* fileName, ConfigFile& file) {
    freeConfigFile(file);
    FILE* input = nullptr;
    try {
        input = platform::openDosFile(fileName, "rb");
        if (input == nullptr) return 0;
        file.texts.assign(1, '\0');
        char piece[PieceLimit];
        while (platform::readTextLine(piece, PieceLimit, input) != nullptr) parsePiece(piece, file);
    } catch (const std::bad_alloc&) {
        if (input != nullptr) std::fclose(input);
        return -1;
    }
    std::fclose(input);
    return 1;
}

int findConfigValue(const char* section, const char* key, char* destination, int capacity, const ConfigFile& file) {
    int found = 0;
    forFirstEntries(file, section, key, [&](std::size_t entry) {
        common::copyText(valueAt(file, entry), destination, capacity - 1);
        found = 1;
        return false;
    });
    return found;
}

void setConfigValue(const char* section, const char* key, const char* value, ConfigFile& file) {
    // The new value goes to the end of the texts, behind a copy of its key.
    try {
        forFirstEntries(file, section, key, [&](std::size_t entry) {
            std::string keyText = file.texts.c_str() + file.entries[entry];
            file.entries[entry] = appendEntry(file, keyText, value);
            return true;
        });
    } catch (const std::bad_alloc&) {
        // Out of memory: the entry keeps its old value.
    }
}

namespace {

// The sections in the layout every written file has. False when a write failed.
bool writeSections(FILE* output, const ConfigFile& file) {
    bool written = true;
    auto put = [&](const char* text) { written = written && platform::writeText(text, output); };
    for (int32_t s = 0; s < file.count(); ++s) {
        put("\n[");
        put(file.name(s));
        put("]\n");
        for (int32_t e = 0; e < file.count(s); ++e) {
            put(file.key(s, e));
            put(" = ");
            put(file.value(s, e));
            put("\n");
        }
    }
    return written;
}

}  // namespace

int writeConfigFile(const char* fileName, const ConfigFile& file) {
    FILE* output = nullptr;
    try {
        output = platform::openDosFile(fileName, "wb");
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (output == nullptr) return 0;
    bool written = writeSections(output, file);
    // A write that failed is no file written; one the game relies on is on the disk.
    written = platform::closeDurably(output) && written;
    return written ? 1 : 0;
}

int replaceConfigFile(const char* fileName, const ConfigFile& file) {
    try {
        platform::DosReplacement replacement = platform::beginDosReplacement(fileName);
        bool written = replacement.file != nullptr && writeSections(replacement.file, file);
        return platform::finishDosReplacement(replacement, written) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// A deque keeps one block after clear(); making a fresh one would need memory.
void freeConfigFile(ConfigFile& file) {
    std::string().swap(file.texts);
    file.sections.clear();
    file.entries.clear();
}

}  // namespace config
