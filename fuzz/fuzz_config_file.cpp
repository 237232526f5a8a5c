// Any bytes as a sectioned key/value file: no entry key is empty, a value that is set is the
// one looked up afterwards, and writing, reading and writing again gives the same bytes.

#include "fuzz_support.h"

#include "config/config_file.h"

#include <string>

namespace {

using namespace config;

// The reader takes lines in pieces of at most 499 characters; a written line longer than that
// is split on the next read, as a line of the original file would be.
constexpr std::size_t PieceCharacters = 499;

bool everyLineFitsOnePiece(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (end - start > PieceCharacters) return false;
        start = end + 2;
    }
    return true;
}

std::string roundTrip(const char* from, const char* to, ConfigFile& file) {
    FUZZ_CHECK(readConfigFile(from, file) == 1);
    FUZZ_CHECK(writeConfigFile(to, file) == 1);
    return fuzzing::readFile(to);
}

void checkKeys(const ConfigFile& file) {
    for (int32_t s = 0; s < file.count(); ++s) {
        for (int32_t e = 0; e < file.count(s); ++e) FUZZ_CHECK(file.key(s, e)[0] != '\0');
    }
}

// Picks an entry from the input and gives it a new value; a lookup must then find that value.
void setOneValue(const uint8_t* data, std::size_t size, ConfigFile& file) {
    std::size_t entries = 0;
    for (int32_t s = 0; s < file.count(); ++s) entries += static_cast<std::size_t>(file.count(s));
    if (entries == 0) return;
    std::size_t pick = (size > 0 ? data[0] : 0) % entries;
    for (int32_t s = 0; s < file.count(); ++s) {
        if (pick >= static_cast<std::size_t>(file.count(s))) {
            pick -= static_cast<std::size_t>(file.count(s));
            continue;
        }
        const std::string name = file.name(s);
        const std::string key = file.key(s, static_cast<int32_t>(pick));
        const std::string value = "set " + std::to_string(size);
        setConfigValue(name.c_str(), key.c_str(), value.c_str(), file);
        char found[64] = {};
        FUZZ_CHECK(findConfigValue(name.c_str(), key.c_str(), found, sizeof found, file) == 1);
        FUZZ_CHECK(value == found);
        return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::InScratchDirectory scratch;

    fuzzing::writeFile("INPUT.CFG", data, size);
    ConfigFile file;
    FUZZ_CHECK(readConfigFile("INPUT.CFG", file) == 1);
    checkKeys(file);
    setConfigValue("no such section", "no such key", "x", file);
    setOneValue(data, size, file);
    FUZZ_CHECK(writeConfigFile("FIRST.CFG", file) == 1);
    freeConfigFile(file);
    FUZZ_CHECK(file.count() == 0);

    const std::string first = fuzzing::readFile("FIRST.CFG");
    const std::string second = roundTrip("FIRST.CFG", "SECOND.CFG", file);
    checkKeys(file);
    if (everyLineFitsOnePiece(first)) FUZZ_CHECK(second == first);
    // Whatever the first read split, what was written from the pieces reads back the same.
    const std::string third = roundTrip("SECOND.CFG", "THIRD.CFG", file);
    FUZZ_CHECK(third == second);
    freeConfigFile(file);
    return 0;
}
