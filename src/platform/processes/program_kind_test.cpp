/*
 * Checks how a program file's kind is decided, first from bytes in memory and then from files on
 * disk. A helper builds small MZ images whose offset at 0x3C leads to a chosen signature, and a
 * table pairs such images and other contents with the kind they must give. The disk test writes
 * into a scratch directory and then names the files without a path, so that directory must be the
 * current one.
 */
#include "platform/processes/program_kind.h"

#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using platform::ProgramKind;

// An MZ header whose offset at 0x3C points to `signature`, placed at `at`.
std::string mzWith(const std::string& magic, const std::string& signature, std::uint32_t at = 0x80) {
    // At least 0x80 bytes, so the offset field fits even when `at` is small: 0x20 gives 0x40 +
    // 0x40.
    std::string bytes(std::max<std::uint32_t>(at, 0x40) + 0x40, '\0');
    bytes.replace(0, 2, magic);
    // Little-endian, as MZ headers store it: 0x400 becomes 00 04 00 00.
    for (int i = 0; i < 4; ++i) bytes[0x3C + i] = static_cast<char>(at >> (8 * i) & 0xFF);
    bytes.replace(at, signature.size(), signature);
    return bytes;
}

struct KindCase {
    const char* name;
    std::string bytes;
    ProgramKind kind;
};

TEST(ProgramKind, FirstBytesDecide) {
    // Contents with zeros inside carry an explicit length, since a plain literal would end at the
    // first one. The limit itself is refused: 65279 bytes pass as a COM image, 65280 do not.
    const KindCase cases[] = {
        {"ELF", std::string("\x7F" "ELF\x02\x01\x01", 7) + std::string(100, '\0'), ProgramKind::Native},
        {"script", "#!/bin/sh\necho hi\n", ProgramKind::Native},
        {"MZ", mzWith("MZ", ""), ProgramKind::Dos},
        {"ZM", mzWith("ZM", ""), ProgramKind::Dos},
        {"MZ + PE", mzWith("MZ", std::string("PE\0\0", 4)), ProgramKind::Refused},
        {"ZM + PE", mzWith("ZM", std::string("PE\0\0", 4)), ProgramKind::Refused},
        {"MZ + NE", mzWith("MZ", "NE"), ProgramKind::Refused},
        {"MZ + LE, a DOS extender", mzWith("MZ", "LE"), ProgramKind::Dos},
        {"MZ + PE without its zeros", mzWith("MZ", "PEXX"), ProgramKind::Dos},
        {"MZ pointing beyond the file", mzWith("MZ", "").substr(0, 0x80), ProgramKind::Dos},
        {"MZ pointing into its own header", mzWith("MZ", "NE", 0x20), ProgramKind::Dos},
        {"MZ shorter than a header", "MZ\x90", ProgramKind::Dos},
        {"COM image", "\xB4\x4C\xCD\x21", ProgramKind::Dos},
        {"largest COM image", std::string(platform::ComImageLimit - 1, '\x90'), ProgramKind::Dos},
        {"too large for a COM image", std::string(platform::ComImageLimit, '\x90'), ProgramKind::Refused},
        {"empty file", "", ProgramKind::Refused},
    };
    for (const KindCase& c : cases) {
        EXPECT_EQ(platform::programKind(c.bytes, c.bytes.size()), c.kind) << c.name;
    }
}

TEST(ProgramKind, FileIsReadAsFarAsTheExtendedHeader) {
    testing_support::ScratchDirectory directory;
    // The Windows signature lies well beyond the first 64 bytes, as in real programs.
    directory.write("WIN.EXE", mzWith("MZ", std::string("PE\0\0", 4), 0x400));
    directory.write("DOS.EXE", mzWith("MZ", "LE", 0x400));
    directory.write("EMPTY.COM", "");
    directory.write("BIG.COM", std::string(platform::ComImageLimit, '\x90'));
    directory.write("RUN.SH", "#!/bin/sh\n");
    // A directory with a program's name must be refused as well.
    std::filesystem::create_directory(directory.path() / "FOLDER.EXE");

    EXPECT_EQ(platform::programKindOfFile("WIN.EXE"), ProgramKind::Refused);
    EXPECT_EQ(platform::programKindOfFile("DOS.EXE"), ProgramKind::Dos);
    EXPECT_EQ(platform::programKindOfFile("EMPTY.COM"), ProgramKind::Refused);
    EXPECT_EQ(platform::programKindOfFile("BIG.COM"), ProgramKind::Refused);
    EXPECT_EQ(platform::programKindOfFile("RUN.SH"), ProgramKind::Native);
    EXPECT_EQ(platform::programKindOfFile("FOLDER.EXE"), ProgramKind::Refused);
    EXPECT_EQ(platform::programKindOfFile("MISSING.EXE"), ProgramKind::Refused);
}

}  // namespace
