// korbot-grpunpak against group files made to hurt it: wild counts, members beyond the end,
// control bytes in names and members too large to hold. It runs as its own process, so that an
// abort shows as a signal and its peak memory can be read from the kernel.

#include "group_file.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Finished {
    int status = -1;  // the exit status, or -1 when it did not exit
    int signal = 0;
    std::string errors;
    long peakKb = 0;
};

Finished runGrpunpak(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{KORBOT_GRPUNPAK};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::FILE* errors = std::tmpfile();
    pid_t child = fork();
    if (child == 0) {
        dup2(fileno(errors), 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Finished run;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return run;
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.peakKb = usage.ru_maxrss;
    std::rewind(errors);
    for (int c; (c = std::fgetc(errors)) != EOF;) run.errors.push_back(static_cast<char>(c));
    std::fclose(errors);
    return run;
}

void putLittleEndian(std::string& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A group file whose directory says `count`, with `members` (names and sizes) as its entries
// from entry `first` on, padded with holes to `length` bytes: every other entry is nameless and
// empty, and the data the sizes promise need not be there.
void writeSparseGroup(const char* path, uint32_t count, const std::vector<std::pair<std::string, uint32_t>>& members,
                      uint64_t length, uint64_t first = 0) {
    std::string head(group_file::Signature, group_file::SignatureLength);
    head.resize(group_file::HeaderLength, '\0');
    putLittleEndian(head, group_file::SignatureLength, count);
    std::string entries(members.size() * group_file::EntryLength, '\0');
    for (std::size_t i = 0; i < members.size(); ++i) {
        std::size_t at = i * group_file::EntryLength;
        entries.replace(at, std::min<std::size_t>(members[i].first.size(), group_file::NameLength), members[i].first);
        putLittleEndian(entries, at + group_file::NameLength, members[i].second);
    }
    uint64_t entriesAt = group_file::HeaderLength + first * group_file::EntryLength;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << head;
        out.seekp(static_cast<std::streamoff>(entriesAt));
        out << entries;
    }
    std::filesystem::resize_file(path, std::max<uint64_t>(length, entriesAt + entries.size()));
}

bool holdsOnly(const std::filesystem::path& directory, const std::vector<std::string>& names) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) found.push_back(entry.path().filename());
    std::sort(found.begin(), found.end());
    return found == names;
}

constexpr uint64_t GiB = uint64_t{1} << 30;

TEST(HostileGroupFile, DamagedDirectoriesAreRefusedWithAMessageAndNothingWritten) {
    struct Case {
        const char* what;
        uint32_t count;
        std::vector<std::pair<std::string, uint32_t>> members;
        uint64_t length;
        const char* message;
    };
    const Case cases[] = {
        {"a count of 0xFFFFFFFF in a file too short for it", 0xFFFFFFFFu, {{"E1L1.MAP", 10}}, GiB,
         "DUKE3D.GRP is damaged: cut short: the directory of 4294967295 entries needs 68719476736 bytes"},
        // Room for the whole directory, so only the members' sizes can tell it is wrong.
        {"a count of 0xFFFFFFFF in a file large enough for the directory", 0xFFFFFFFFu,
         {{"E1L1.MAP", 0xFFFFFFFFu}, {"E1L2.MAP", 0xFFFFFFFFu}}, 69 * GiB,
         "cut short: the data of E1L2.MAP (entry 2) ends at byte 77309411326"},
        {"a member beyond the end", 2, {{"E1L1.MAP", 3}, {"E1L2.MAP", 200}}, 200,
         "DUKE3D.GRP is damaged: cut short: the data of E1L2.MAP (entry 2) ends at byte 251, the file has 200"},
    };
    for (const Case& c : cases) {
        testing_support::ScratchDirectory scratch;
        writeSparseGroup("DUKE3D.GRP", c.count, c.members, c.length);
        Finished run = runGrpunpak({"DUKE3D.GRP", "*.MAP"});
        EXPECT_EQ(run.signal, 0) << c.what;
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.what << ": " << run.errors;
        EXPECT_TRUE(holdsOnly(scratch.path(), {"DUKE3D.GRP"})) << c.what;
    }
}

TEST(HostileGroupFile, ControlBytesInNamesAreShownEscaped) {
    testing_support::ScratchDirectory scratch;
    ASSERT_TRUE(group_file::writeGroup("DUKE3D.GRP", {{"\x1b[2J/X.MAP", "x"}, {"E1L1.MAP", "one"}}));
    scratch.write("E1L1.MAP", "the user's own");
    // One message of each kind that names a member, a pattern or the group file.
    Finished refused = runGrpunpak({"DUKE3D.GRP", "*.MAP", "\x1b]0;title\x07"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.errors.find("refusing member \"\\x1b[2J/X.MAP\""), std::string::npos) << refused.errors;
    EXPECT_NE(refused.errors.find("no member of DUKE3D.GRP matches \\x1b]0;title\\x07"), std::string::npos)
        << refused.errors;
    Finished missing = runGrpunpak({"NO\x1b[31mSUCH.GRP", "*.MAP"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.errors.find("cannot open NO\\x1b[31mSUCH.GRP"), std::string::npos) << missing.errors;
    for (const Finished& run : {refused, missing}) {
        bool plain = std::all_of(run.errors.begin(), run.errors.end(),
                                 [](char c) { return c == '\n' || static_cast<unsigned char>(c) >= 0x20; });
        EXPECT_TRUE(plain) << run.errors;
    }
}

// Peak memory is compared with that of the same run on a tiny member, which is what the program
// and its sanitizers cost anyway; the member itself must not come on top.
TEST(HostileGroupFile, HugeMembersAndDirectoriesAreCopiedWithoutHoldingThem) {
    constexpr uint32_t HugeMember = 64u << 20;
    constexpr uint32_t ManyEntries = 2u << 20;
    auto extract = [](uint32_t entries, uint32_t memberSize) {
        testing_support::ScratchDirectory scratch;
        // Nameless empty entries first, then the member, whose data is a hole up to the end.
        uint64_t dataStart = group_file::HeaderLength + uint64_t{entries} * group_file::EntryLength;
        writeSparseGroup("DUKE3D.GRP", entries, {{"E1L1.MAP", memberSize}}, dataStart + memberSize, entries - 1);
        Finished run = runGrpunpak({"DUKE3D.GRP", "E1L1.MAP"});
        EXPECT_EQ(run.status, 0) << run.errors;
        std::error_code missing;
        EXPECT_EQ(std::filesystem::file_size("E1L1.MAP", missing), memberSize);
        return run.peakKb;
    };
    long tiny = extract(1, 16);
    long hugeMember = extract(1, HugeMember);
    long hugeDirectory = extract(ManyEntries, 16);
    EXPECT_LT(hugeMember - tiny, 8 * 1024) << "KiB at the peak, for a member of 64 MiB";
    EXPECT_LT(hugeDirectory - tiny, 8 * 1024) << "KiB at the peak, for a directory of 2 Mi entries";
}

}  // namespace
