#include "platform/processes/program_kind.h"

#include "platform/files/dos_files.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace platform {
namespace {

constexpr std::size_t DosHeaderSize = 64;
constexpr std::size_t ExtendedHeaderOffset = 0x3C;
// Windows programs put their header within the first few KiB; nothing sane points further.
constexpr std::uint32_t ExtendedHeaderLimit = 1u << 20;

bool startsWith(std::string_view bytes, std::string_view signature) {
    return bytes.substr(0, signature.size()) == signature;
}

bool isMzHeader(std::string_view bytes) {
    return startsWith(bytes, "MZ") || startsWith(bytes, "ZM");
}

// Where a Windows program keeps its own header, or 0 when the MZ header is too short to say.
std::uint32_t extendedHeaderAt(std::string_view bytes) {
    if (bytes.size() < DosHeaderSize) return 0;
    std::uint32_t offset = 0;
    for (int i = 3; i >= 0; --i) {
        offset = offset << 8 | static_cast<unsigned char>(bytes[ExtendedHeaderOffset + i]);
    }
    return offset;
}

}  // namespace

ProgramKind programKind(std::string_view leading, std::uint64_t fileSize) {
    if (startsWith(leading, "\x7F" "ELF") || startsWith(leading, "#!")) return ProgramKind::Native;
    if (isMzHeader(leading)) {
        // PE and NE are Windows programs behind a DOS stub; LE and LX (DOS extenders such as
        // the game's own) are DOS programs.
        std::uint32_t offset = extendedHeaderAt(leading);
        if (offset >= DosHeaderSize && offset < leading.size()) {
            std::string_view extended = leading.substr(offset);
            if (startsWith(extended, std::string_view("PE\0\0", 4)) || startsWith(extended, "NE")) {
                return ProgramKind::Refused;
            }
        }
        return ProgramKind::Dos;
    }
    // An empty COM image would only return to DOS: most likely a file that lost its contents.
    if (fileSize == 0 || fileSize >= ComImageLimit) return ProgramKind::Refused;
    return ProgramKind::Dos;
}

ProgramKind programKindOfFile(const char* path) {
    // A FIFO or a device in the program's place is refused without waiting on it.
    FILE* file = openRegularFile(path);
    if (file == nullptr) return ProgramKind::Refused;
    struct stat status {};
    if (fstat(fileno(file), &status) != 0) {
        std::fclose(file);
        return ProgramKind::Refused;
    }
    std::uint64_t fileSize = static_cast<std::uint64_t>(status.st_size);
    std::string leading(DosHeaderSize, '\0');
    leading.resize(std::fread(leading.data(), 1, leading.size(), file));
    std::uint32_t offset = isMzHeader(leading) ? extendedHeaderAt(leading) : 0;
    if (offset >= DosHeaderSize && offset < ExtendedHeaderLimit && offset < fileSize) {
        std::size_t wanted = offset + 4;
        std::size_t have = leading.size();
        leading.resize(wanted);
        leading.resize(have + std::fread(leading.data() + have, 1, wanted - have, file));
    }
    std::fclose(file);
    return programKind(leading, fileSize);
}

}  // namespace platform
