// Any bytes as a group file, extracted whole with the pattern "*": the extractor exits with 0 or
// 1 and never aborts; it extracts nothing from a file whose directory or data overrun it; and
// every file it writes is the data of the first member of that name, lying inside the group
// file and of the size its entry gives.

#include "fuzz_support.h"

#include "group_file.h"
#include "unpack.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Expected {
    std::string name;
    uint64_t offset;
    uint32_t size;
};

uint32_t littleEndian(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The directory read straight from the bytes; false when it or the members' data overrun them.
bool directoryOf(const std::string& bytes, std::vector<Expected>& entries) {
    using namespace group_file;
    if (bytes.size() < HeaderLength || bytes.compare(0, SignatureLength, Signature) != 0) return false;
    uint64_t count = littleEndian(bytes, SignatureLength);
    if (HeaderLength + count * EntryLength > bytes.size()) return false;
    uint64_t offset = HeaderLength + count * EntryLength;
    for (uint64_t i = 0; i < count; ++i) {
        std::size_t at = static_cast<std::size_t>(HeaderLength + i * EntryLength);
        const char* raw = bytes.data() + at;
        Expected entry{std::string(raw, strnlen(raw, NameLength)), offset, littleEndian(bytes, at + NameLength)};
        offset += entry.size;
        if (offset > bytes.size()) return false;
        entries.push_back(entry);
    }
    return true;
}

std::string upper(std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::InScratchDirectory scratch;
    // Most inputs get the signature for free, so that the fuzzer spends its time on directories.
    std::string bytes;
    if (size > 0 && data[0] % 8 != 0) bytes = group_file::Signature;
    if (size > 0) bytes.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzzing::writeFile("DUKE3D.GRP", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());

    std::FILE* errors = std::fopen("/dev/null", "w");
    FUZZ_CHECK(errors != nullptr);
    int status = grpunpak::unpackGroup("DUKE3D.GRP", {"*"}, errors);
    std::fclose(errors);
    FUZZ_CHECK(status == 0 || status == 1);

    std::vector<Expected> entries;
    bool whole = directoryOf(bytes, entries);
    std::vector<std::string> written;
    for (const auto& file : std::filesystem::directory_iterator(".")) written.push_back(file.path().filename());
    for (const std::string& name : written) {
        if (name == "DUKE3D.GRP") continue;
        FUZZ_CHECK(whole);
        auto first = std::find_if(entries.begin(), entries.end(),
                                  [&](const Expected& entry) { return upper(entry.name) == name; });
        FUZZ_CHECK(first != entries.end());
        FUZZ_CHECK(first->offset + first->size <= bytes.size());
        FUZZ_CHECK(fuzzing::readFile(name.c_str()) == bytes.substr(first->offset, first->size));
        std::filesystem::remove_all(name);
    }
    std::filesystem::remove("DUKE3D.GRP");
    return 0;
}
