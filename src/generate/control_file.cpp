#include "generate/control_file.h"

#include "generate/file_length.h"
#include "platform/files/dos_files.h"

#include <cstdio>
#include <cstring>

namespace generate {

namespace {

constexpr std::size_t CollectionSize = 256;
constexpr std::size_t BlockSize = 64 * 1024;

// Copies template bytes to the control file, putting each placeholder's text in its place.
struct PlaceholderCopier {
    FILE* output;
    bool collecting = false;
    std::size_t collected = 0;
    char collection[CollectionSize] = {};

    void endPlaceholder() {
        for (int keyword = 0; keyword < ControlKeywordCount; ++keyword) {
            const char* name = ControlKeywordTable[keyword];
            if (std::strlen(name) == collected && std::memcmp(name, collection, collected) == 0) {
                std::fputs(KeywordTexts[keyword], output);
                break;
            }
        }
        // An unknown placeholder vanishes with its percent signs.
        collecting = false;
    }

    void collect(char byte) {
        collection[collected++] = byte;
        if (collected == CollectionSize) {
            // Too long for a placeholder: it was text after all, less its opening percent sign.
            std::fwrite(collection, 1, CollectionSize, output);
            collecting = false;
        }
    }

    void feed(const char* bytes, std::size_t count) {
        std::size_t at = 0;
        while (at < count) {
            if (!collecting) {
                const void* percent = std::memchr(bytes + at, '%', count - at);
                std::size_t end = percent ? static_cast<std::size_t>(static_cast<const char*>(percent) - bytes) : count;
                std::fwrite(bytes + at, 1, end - at, output);
                if (percent == nullptr) return;
                collecting = true;
                collected = 0;
                at = end + 1;
            } else if (bytes[at] == '%') {
                endPlaceholder();
                ++at;
            } else {
                collect(bytes[at++]);
            }
        }
    }
};

}  // namespace

int generateControlFile() {
    FILE* templateFile = platform::openDosFile("KOR-BOT.CTP", "rb");
    if (templateFile == nullptr) return 1;
    FILE* controlFile = platform::openDosFile("KOR-BOT.CON", "wb");
    if (controlFile == nullptr) {
        std::fclose(templateFile);
        return -1;
    }
    std::setvbuf(controlFile, nullptr, _IOFBF, BlockSize);
    computeKeywordTexts();

    static char block[BlockSize];
    PlaceholderCopier copier{controlFile};
    // Bytes still collected at the end of the template are never written.
    for (long remaining = fileLength(templateFile); remaining > 0;) {
        std::size_t wanted = remaining < static_cast<long>(BlockSize) ? static_cast<std::size_t>(remaining) : BlockSize;
        std::size_t got = std::fread(block, 1, wanted, templateFile);
        if (got == 0) break;
        copier.feed(block, got);
        remaining -= static_cast<long>(got);
    }
    std::fclose(templateFile);
    bool written = !std::ferror(controlFile);
    if (std::fclose(controlFile) != 0 || !written) {
        // A full disk: no half-written control file for the game.
        platform::deleteDosFile("KOR-BOT.CON");
        return -1;
    }
    return 0;
}

}  // namespace generate
