/*
 * Runs the DOS file functions on real files. They take bare names and look in the current
 * directory, so each test first makes a ScratchDirectory. Files are set up and results checked
 * through that object with exact spellings, which keeps the case matching under test out of the
 * checks.
 */
#include "platform/dos_files.h"

#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace platform {
namespace {

using testing_support::ScratchDirectory;

std::string readAll(FILE* file) {
    std::string bytes;
    // An int keeps the byte 0xFF apart from EOF.
    for (int c; (c = std::fgetc(file)) != EOF;) bytes += static_cast<char>(c);
    return bytes;
}

TEST(DosFiles, ExistingFileIsFoundWhateverItsCase) {
    ScratchDirectory directory;
    directory.write("COMMIT.DAT", "[Setup]\n");
    EXPECT_EQ(dosPath("commit.dat"), "COMMIT.DAT");
    FILE* file = openDosFile("commit.dat", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(readAll(file), "[Setup]\n");
    std::fclose(file);
    EXPECT_TRUE(dosFilePresent("Commit.Dat"));
}

TEST(DosFiles, NewFileIsCreatedInCapitals) {
    ScratchDirectory directory;
    FILE* file = openDosFile("kor-bot.ini", "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(directory.exists("KOR-BOT.INI"));
    // Holds only on a file system that tells the two spellings apart.
    EXPECT_FALSE(directory.exists("kor-bot.ini"));
}

TEST(DosFiles, NamesWithPathsAreRefused) {
    ScratchDirectory directory;
    std::filesystem::create_directory(directory.path() / "a");
    // The file really exists, so the refusals below come from the form of the name and not from a
    // missing file.
    directory.write("a/b", "inside");
    for (const char* name : {"a/b", "a\\b", "/etc/passwd", "..", ".", ""}) {
        EXPECT_FALSE(isDosName(name)) << name;
        EXPECT_EQ(dosPath(name), "") << name;
        EXPECT_EQ(openDosFile(name, "rb"), nullptr) << name;
        EXPECT_FALSE(dosFilePresent(name)) << name;
        EXPECT_FALSE(deleteDosFile(name)) << name;
        EXPECT_FALSE(replaceDosFile(name, "x", 1)) << name;
    }
    EXPECT_FALSE(renameDosFile("a/b", "C"));
    EXPECT_TRUE(directory.exists("a/b"));
}

TEST(DosFiles, PresentMeansReadable) {
    ScratchDirectory directory;
    directory.write("DUKE3D.GRP", "group");
    std::filesystem::create_directory(directory.path() / "KOR-BOT.GRP");
    EXPECT_TRUE(dosFilePresent("duke3d.grp"));
    EXPECT_FALSE(dosFilePresent("KOR-BOT.GRP"));  // a directory
    EXPECT_FALSE(dosFilePresent("DUKE3D.EXE"));
    if (geteuid() != 0) {  // root reads every file
        // The file still exists but cannot be opened, which is what dosFilePresent has to notice.
        std::filesystem::permissions(directory.path() / "DUKE3D.GRP", std::filesystem::perms::none);
        EXPECT_FALSE(dosFilePresent("DUKE3D.GRP"));
    }
}

TEST(DosFiles, DeleteRenameAndReplace) {
    ScratchDirectory directory;
    EXPECT_TRUE(deleteDosFile("KOR-BOT.MAP"));  // missing is no error
    directory.write("commit.dat", "old");
    // Both sides of the mapping are used: the source is found as "commit.dat", and the target,
    // which does not exist yet, is created in capitals.
    ASSERT_TRUE(renameDosFile("COMMIT.DAT", "kor-bot.dat"));
    EXPECT_EQ(directory.read("KOR-BOT.DAT"), "old");
    EXPECT_FALSE(directory.exists("commit.dat"));
    ASSERT_TRUE(replaceDosFile("Kor-Bot.Dat", "new", 3));
    EXPECT_EQ(directory.read("KOR-BOT.DAT"), "new");
    ASSERT_TRUE(deleteDosFile("kor-bot.dat"));
    EXPECT_FALSE(directory.exists("KOR-BOT.DAT"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()), {}), 0);  // no temporary left
}

TEST(DosFiles, TextLinesAsDosReadsAndWritesThem) {
    ScratchDirectory directory;
    // The literal is split after \x1A because a hex escape takes in every hex digit that follows,
    // and the "a" of "after" is one.
    directory.write("DUKE3D.CFG", std::string("one\r\ntwo\nlong line\r\n\x1A" "after the end\r\n"));
    FILE* file = openDosFile("DUKE3D.CFG", "rb");
    ASSERT_NE(file, nullptr);
    // Room for five characters and the terminator: "long line" is cut after "long ", and the rest,
    // "line" with its CR LF read as one newline, fills the buffer exactly.
    char line[6];
    EXPECT_STREQ(readTextLine(line, sizeof line, file), "one\n");
    EXPECT_STREQ(readTextLine(line, sizeof line, file), "two\n");
    EXPECT_STREQ(readTextLine(line, sizeof line, file), "long ");  // cut at the limit, like fgets
    EXPECT_STREQ(readTextLine(line, sizeof line, file), "line\n");
    EXPECT_EQ(readTextLine(line, sizeof line, file), nullptr);  // Ctrl-Z ends the text
    // The second null shows that the end is lasting; without the seek in readTextLine this call
    // would return text from behind the Ctrl-Z.
    EXPECT_EQ(readTextLine(line, sizeof line, file), nullptr);
    std::fclose(file);

    file = openDosFile("kor-bot.ini", "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(writeText("[Setup]\nName = x\n", file));
    std::fclose(file);
    EXPECT_EQ(directory.read("KOR-BOT.INI"), "[Setup]\r\nName = x\r\n");
}

TEST(DosFiles, MapSearchOffersPlainFilesSorted) {
    ScratchDirectory directory;
    // The two long names stand on either side of the limit: 15 letters and ".map" make 19
    // characters and pass, 16 make 20 and do not. "map" has no dot, ".map" has nothing before it,
    // and the last name ends in another extension.
    for (const char* name : {"test.map", "E1L1.MAP", "Zed.Map", "notes.txt", "map", ".map", "abcdefghijklmno.map",
                             "abcdefghijklmnop.map", "E1L1.MAP.BAK"}) {
        directory.write(name, "x");
    }
    std::filesystem::create_directory(directory.path() / "OLD.MAP");
    // Byte order puts capitals before small letters, so "Zed.Map" comes before
    // "abcdefghijklmno.map".
    std::vector<std::string> expected = {"E1L1.MAP", "Zed.Map", "abcdefghijklmno.map", "test.map"};
    EXPECT_EQ(findDosFiles("MAP"), expected);
}

}  // namespace
}  // namespace platform
