/*
 * Checks the group file reader and writer against each other and against bytes spelled out by
 * hand. Most tests build a file in memory, put it into a scratch directory and open it for
 * directory and member reads. One FILE serves both kinds of reading, so the tests also mix and
 * reorder the calls. The last test needs real game files and is skipped without them.
 */
#include "group_file.h"

#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using group_file::Entry;
using group_file::Member;

// unique_ptr calls this only for a non-null pointer, so a File from a failed fopen needs no
// fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The file is opened by its bare name, so `scratch` must be the current directory.
File openBytes(const testing_support::ScratchDirectory& scratch, const std::string& bytes) {
    scratch.write("TEST.GRP", bytes);
    return File(std::fopen("TEST.GRP", "rb"));
}

TEST(GroupFile, BuildsTheLayoutByteForByte) {
    std::string bytes = group_file::buildGroup({{"A.MAP", "xy"}, {"TWELVECHARS.", "z"}});
    // The lengths are given because a string made from a plain literal would stop at its first
    // zero byte. The total is 16 bytes of header, 2 * 16 of directory and 3 of data: 51.
    std::string expected = std::string("KenSilverman") + std::string("\x02\x00\x00\x00", 4) +
                           std::string("A.MAP\0\0\0\0\0\0\0", 12) + std::string("\x02\x00\x00\x00", 4) +
                           "TWELVECHARS." + std::string("\x01\x00\x00\x00", 4) + "xyz";
    EXPECT_EQ(bytes, expected);
}

TEST(GroupFile, ReadsBackNamesSizesAndData) {
    testing_support::ScratchDirectory scratch;
    // 70000 does not fit in 16 bits. Data starts at 16 + 3 * 16 = 64, so this member lies at 69
    // and EMPTY at 70069, the very end of the file.
    std::string big(70000, 'b');
    File file = openBytes(scratch, group_file::buildGroup({{"E1L1.MAP", "first"}, {"ABCDEFGH.MAP", big}, {"EMPTY", ""}}));
    std::vector<Entry> entries;
    std::string error;
    ASSERT_TRUE(group_file::readDirectory(file.get(), entries, error)) << error;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].name, "ABCDEFGH.MAP");  // twelve characters, no terminator on disk
    EXPECT_EQ(entries[1].size, 70000u);
    EXPECT_EQ(entries[2].size, 0u);
    std::string data;
    ASSERT_TRUE(group_file::readMember(file.get(), entries[1], data, error));
    EXPECT_EQ(data, big);
    // Going back to an earlier member shows that a read follows the entry's offset, not the end of
    // the last read.
    ASSERT_TRUE(group_file::readMember(file.get(), entries[0], data, error));
    EXPECT_EQ(data, "first");
}

// Enough entries for several blocks of the directory, with members read in between, which
// moves the file away from the directory.
TEST(GroupFile, WalksALongDirectoryAroundMemberReads) {
    testing_support::ScratchDirectory scratch;
    std::vector<Member> members;
    for (int i = 0; i < 40000; ++i) members.push_back({"M" + std::to_string(i), std::to_string(i * 7)});
    File file = openBytes(scratch, group_file::buildGroup(members));
    group_file::Directory directory;
    std::string error;
    ASSERT_TRUE(group_file::openDirectory(file.get(), directory, error)) << error;
    Entry entry;
    Entry remembered;
    // The first member's data starts at 16 + 40000 * 16 = 640016; adding up the sizes then
    // predicts each later offset.
    uint64_t offset = group_file::HeaderLength + members.size() * group_file::EntryLength;
    for (std::size_t i = 0; i < members.size(); ++i) {
        ASSERT_TRUE(group_file::nextEntry(file.get(), directory, entry, error)) << i << ": " << error;
        ASSERT_EQ(entry.name, members[i].name);
        ASSERT_EQ(entry.index, i);
        ASSERT_EQ(entry.offset, offset);
        offset += members[i].data.size();
        if (i % 997 == 0) {
            std::string data;
            ASSERT_TRUE(group_file::readMember(file.get(), entry, data, error)) << error;
            ASSERT_EQ(data, members[i].data);
        }
        if (i == 12345) remembered = entry;
    }
    // False alone does not tell the end from a failure: the empty `error` does.
    EXPECT_FALSE(group_file::nextEntry(file.get(), directory, entry, error));
    EXPECT_EQ(error, "");
    group_file::rewindTo(directory, remembered);
    ASSERT_TRUE(group_file::nextEntry(file.get(), directory, entry, error)) << error;
    EXPECT_EQ(entry.name, "M12345");
    EXPECT_EQ(entry.offset, remembered.offset);
    ASSERT_TRUE(group_file::nextEntry(file.get(), directory, entry, error)) << error;
    EXPECT_EQ(entry.name, "M12346");
}

TEST(GroupFile, RefusesDamagedFiles) {
    std::string good = group_file::buildGroup({{"E1L1.MAP", "0123456789"}});
    std::string hugeCount = good;
    // The count's bytes go from 01 00 00 00 to FF 00 00 7F, or 2130706687 entries, while the file
    // stays at 42 bytes.
    hugeCount[12] = '\xFF';
    hugeCount[15] = '\x7F';
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "too short"},
        {"wrong signature", "KenSilverma_" + good.substr(12), "signature"},
        {"directory cut", good.substr(0, 20), "directory of 1 entries"},
        {"data cut", good.substr(0, good.size() - 1), "the data of E1L1.MAP (entry 1) ends at byte 42, the file has 41"},
        {"count beyond the file", hugeCount, "cut short"},
    };
    for (const Case& c : cases) {
        testing_support::ScratchDirectory scratch;
        File file = openBytes(scratch, c.bytes);
        std::vector<Entry> entries;
        std::string error;
        EXPECT_FALSE(group_file::readDirectory(file.get(), entries, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        // A caller that ignores the result must not find entries of a refused file.
        EXPECT_TRUE(entries.empty()) << c.what;
    }
}

TEST(GroupFile, ReadsRealGroupFiles) {
    auto real = testing_support::realDataDirectory();
    if (real.empty()) GTEST_SKIP() << "no real game files";
    struct Case {
        const char* file;
        std::size_t count;
        const char* name;
        const char* data;
    } cases[] = {
        {"nitro404_TEST.GRP", 5, "README.TXT", nullptr},
        {"vgio_test.grp", 1, "duke3d.cfg", "PlayerName = \"DUKE\""},
        {"nitro404_EMPTY.GRP", 0, nullptr, nullptr},
        {"kenbuild_STUFF.DAT", 7, "TILES000.ART", nullptr},
    };
    for (const Case& c : cases) {
        File file(std::fopen((real / "grp" / c.file).c_str(), "rb"));
        ASSERT_TRUE(file) << c.file;
        std::vector<Entry> entries;
        std::string error;
        ASSERT_TRUE(group_file::readDirectory(file.get(), entries, error)) << c.file << ": " << error;
        ASSERT_EQ(entries.size(), c.count) << c.file;
        // The group without members has no name to look for; its count of 0 is the whole check.
        if (c.name == nullptr) continue;
        bool found = false;
        for (const Entry& entry : entries) {
            if (entry.name != c.name) continue;
            found = true;
            std::string data;
            ASSERT_TRUE(group_file::readMember(file.get(), entry, data, error));
            EXPECT_EQ(data.size(), entry.size);
            if (c.data != nullptr) {
                EXPECT_EQ(data, c.data);
            }
        }
        EXPECT_TRUE(found) << c.file << " lacks " << c.name;
    }
}

}  // namespace
