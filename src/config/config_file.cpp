#include "config/config_file.h"

#include "common/text.h"
#include "platform/dos_files.h"

#include <cstdio>
#include <new>

namespace config {

namespace {

// The line reader's limit: pieces of at most 499 characters.
constexpr int PieceLimit = 500;

enum class State { Start, SectionName, Key, Value, Comment };

std::string trimmed(std::string text) {
    common::trimText(text.data());
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

// One piece is parsed as a line of its own; only a piece that ends in Value leaves an entry.
void parsePiece(const char* piece, ConfigFile& file) {
    State state = State::Start;
    std::string collected;
    std::string key;
    for (const char* at = piece; *at != '\0' && *at != '\n'; ++at) {
        char c = *at;
        switch (state) {
        case State::Start:
            if (c == ' ' || c == '\t') break;
            if (c == ';') {
                state = State::Comment;
            } else if (c == '[') {
                state = State::SectionName;
            } else if (!file.sections.empty()) {
                // Before the first header nothing but a header or a comment counts.
                state = State::Key;
                collected += c;
            }
            break;
        case State::SectionName:
            if (c == ']') {
                file.sections.push_back(ConfigSection{collected, {}});
                state = State::Comment;
            } else {
                collected += c;
            }
            break;
        case State::Key:
            if (c == '=') {
                key = trimmed(collected);
                collected.clear();
                state = State::Value;
            } else {
                collected += c;
            }
            break;
        case State::Value:
            collected += c;
            break;
        case State::Comment:
            break;
        }
    }
    // A key of nothing but a lone CR and blanks trims away to nothing; an entry needs a key.
    if (state == State::Value && !key.empty()) {
        file.sections.back().entries.push_back(ConfigEntry{key, trimmed(collected)});
    }
}

}  // namespace

int readConfigFile(const char* fileName, ConfigFile& file) {
    freeConfigFile(file);
    FILE* input = nullptr;
    try {
        input = platform::openDosFile(fileName, "rb");
        if (input == nullptr) return 0;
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
    for (const ConfigSection& s : file.sections) {
        if (!common::sameName(s.name.c_str(), section)) continue;
        for (const ConfigEntry& entry : s.entries) {
            if (common::sameName(entry.key.c_str(), key)) {
                common::copyText(entry.value.c_str(), destination, capacity - 1);
                return 1;
            }
        }
    }
    return 0;
}

void setConfigValue(const char* section, const char* key, const char* value, ConfigFile& file) {
    try {
        for (ConfigSection& s : file.sections) {
            if (!common::sameName(s.name.c_str(), section)) continue;
            for (ConfigEntry& entry : s.entries) {
                if (common::sameName(entry.key.c_str(), key)) {
                    entry.value = value;
                    break;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // Out of memory: the entry keeps its old value.
    }
}

namespace {

// The sections in the layout every written file has. False when a write failed.
bool writeSections(FILE* output, const ConfigFile& file) {
    bool written = true;
    auto put = [&](const char* text) { written = written && platform::writeText(text, output); };
    for (const ConfigSection& section : file.sections) {
        put("\n[");
        put(section.name.c_str());
        put("]\n");
        for (const ConfigEntry& entry : section.entries) {
            put(entry.key.c_str());
            put(" = ");
            put(entry.value.c_str());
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
    // A write that failed is no file written.
    written = std::fclose(output) == 0 && written;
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

void freeConfigFile(ConfigFile& file) {
    std::vector<ConfigSection>().swap(file.sections);
}

}  // namespace config
