/*
 * Drives the config reader, lookup, setter and writer through files in a scratch directory and
 * compares the exact bytes or values that come out. Most tests read a file, act on the record and
 * free it again. The program's global allocation operators are replaced here, so one test can
 * count what a read allocates and then make a later read fail at a chosen allocation. The last
 * test needs real game files and is skipped without them.
 */
#include "config/config_file.h"

#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

using namespace config;
using testing_support::ScratchDirectory;

// Lets a test count allocations and make the next ones fail, to see how the reader runs out of
// memory.
namespace {
// -1 sets no limit, 0 makes every allocation fail, and a positive number is how many may still
// succeed.
int allocationsBeforeFailure = -1;
// Counts up throughout the program, so a test sets it to 0 just before the work it measures.
int allocationsMade = 0;
}

// Replaces the global operator for the whole test program, so the strings and deques inside
// ConfigFile pass through it too. A request refused by the limit is not counted. malloc may answer
// a size of 0 with null, which would look like memory running out, so 1 byte is asked for instead.
void* operator new(std::size_t size) {
    if (allocationsBeforeFailure == 0) throw std::bad_alloc();
    if (allocationsBeforeFailure > 0) --allocationsBeforeFailure;
    ++allocationsMade;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
// Goes through the single-object form, so arrays obey the same limit and counter.
void* operator new[](std::size_t size) { return operator new(size); }
// The memory came from malloc, so every form of delete has to hand it to free.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

// Read `text` as a file and write it back: the layout the writer gives it.
std::string readAndWrite(const ScratchDirectory& scratch, const std::string& text) {
    // Both file names are reused for each case, so a case must replace what the one before it
    // left.
    scratch.write("IN.CFG", text);
    ConfigFile file;
    EXPECT_EQ(readConfigFile("IN.CFG", file), 1);
    EXPECT_EQ(writeConfigFile("OUT.CFG", file), 1);
    freeConfigFile(file);
    return scratch.read("OUT.CFG");
}

TEST(ConfigFile, ReadAndWrittenBackInTheFixedLayout) {
    struct Case {
        const char* what;
        std::string text;
        std::string written;
    };
    // "K=" and 497 characters fill one piece of 499 exactly. What follows is parsed as a line of
    // its own: "X=Y..." becomes a second entry, while a rest without an equals sign leaves none.
    const std::string longValue(497, 'v');
    const Case cases[] = {
        {"plain key", "[Comm Setup]\r\nComPort=2\r\n", "\r\n[Comm Setup]\r\nComPort = 2\r\n"},
        {"comment after blanks", "[A]\r\n   ;x = 1\r\n\r\n", "\r\n[A]\r\n"},
        {"blanks in the header kept", "[ Comm Setup ]\r\n", "\r\n[ Comm Setup ]\r\n"},
        {"text after a header", "[A] Key=1\r\n", "\r\n[A]\r\n"},
        {"quotes and remark stay", "[A]\r\nName = \"Duke\" ; my name\r\n", "\r\n[A]\r\nName = \"Duke\" ; my name\r\n"},
        {"two equals signs", "[A]\r\nHANGUPSTRING = \"ATH0=0\"\r\n", "\r\n[A]\r\nHANGUPSTRING = \"ATH0=0\"\r\n"},
        {"empty value", "[A]\r\nKey=\r\n", "\r\n[A]\r\nKey = \r\n"},
        {"lone equals sign", "[A]\r\n  =x\r\n", "\r\n[A]\r\n"},
        {"key begins with an equals sign", "[A]\r\n=a=b\r\n", "\r\n[A]\r\n=a = b\r\n"},
        {"key before the first header", "Key=1\r\n[A]\r\n", "\r\n[A]\r\n"},
        {"header behind junk before the first", "junk [A]\r\nK=1\r\n", "\r\n[A]\r\nK = 1\r\n"},
        {"comment behind junk before the first", "junk ;[A]\r\n", ""},
        {"key of a lone carriage return", "[A]\r\n\r=5\r\n\r \t=6\r\nK=1\r\n", "\r\n[A]\r\nK = 1\r\n"},
        {"no equals sign", "[A]\r\nJustAWord\r\n", "\r\n[A]\r\n"},
        {"unclosed header", "[A]\r\n[B\r\nK=1\r\n", "\r\n[A]\r\nK = 1\r\n"},
        {"empty header", "[]\r\nK=1\r\n", "\r\n[]\r\nK = 1\r\n"},
        {"tabs and blanks trimmed", "[A]\r\n\t Key \t=\t v w \t\r\n", "\r\n[A]\r\nKey = v w\r\n"},
        {"repeats kept in order", "[A]\nK=1\nK=2\n[A]\nK=3\n", "\r\n[A]\r\nK = 1\r\nK = 2\r\n\r\n[A]\r\nK = 3\r\n"},
        {"last line without newline", "[A]\r\nK=1", "\r\n[A]\r\nK = 1\r\n"},
        {"Ctrl-Z ends the text", "[A]\r\nK=1\r\n\x1AL=2\r\n", "\r\n[A]\r\nK = 1\r\n"},
        {"long line in pieces", "[A]\r\nK=" + longValue + "X=Y" + std::string(100, 'z') + "\r\n",
         "\r\n[A]\r\nK = " + longValue + "\r\nX = Y" + std::string(100, 'z') + "\r\n"},
        {"rest of a long line without equals", "[A]\r\nK=" + longValue + std::string(103, 'w') + "\r\n",
         "\r\n[A]\r\nK = " + longValue + "\r\n"},
        {"empty file", "", ""},
    };
    ScratchDirectory scratch;
    for (const Case& c : cases) EXPECT_EQ(readAndWrite(scratch, c.text), c.written) << c.what;
}

TEST(ConfigFile, LookupsIgnoreLetterCaseAndTakeTheFirstEntry) {
    ScratchDirectory scratch;
    scratch.write("DUKE3D.CFG", "[Comm Setup]\r\nPlayerName = \"Duke\"\r\nPlayerName = second\r\n"
                                "[ Comm Setup ]\r\nComPort = 3\r\n[comm setup]\r\nComPort = 4\r\n");
    ConfigFile file;
    // The file was written as DUKE3D.CFG; opening it in small letters also checks that file names
    // ignore case.
    ASSERT_EQ(readConfigFile("duke3d.cfg", file), 1);
    struct Case {
        const char* section;
        const char* key;
        int found;
        const char* value;
    };
    // For "Comm Setup" and "ComPort" the first section has no such key and the one with blanks
    // does not match, so the search goes on to [comm setup] and finds 4. A matching section
    // without the key does not end the search.
    const Case cases[] = {
        {"Comm Setup", "PlayerName", 1, "\"Duke\""},
        {"comm setup", "playername", 1, "\"Duke\""},
        {"COMM SETUP", "PLAYERNAME", 1, "\"Duke\""},
        {"Comm Setup", "ComPort", 1, "4"},  // the section with blanks is another one
        {" Comm Setup ", "ComPort", 1, "3"},
        {"Comm Setup", "Missing", 0, "unchanged"},
        {"Other", "PlayerName", 0, "unchanged"},
    };
    for (const Case& c : cases) {
        // The filler shows that a failed lookup leaves the destination untouched.
        char destination[20] = "unchanged";
        EXPECT_EQ(findConfigValue(c.section, c.key, destination, sizeof destination, file), c.found) << c.key;
        EXPECT_STREQ(destination, c.value) << c.section << "/" << c.key;
    }
    // A capacity of 4 leaves room for 3 characters and the terminator, so the value is cut after
    // the quote, D and u.
    char small[4];
    EXPECT_EQ(findConfigValue("Comm Setup", "PlayerName", small, sizeof small, file), 1);
    EXPECT_STREQ(small, "\"Du");
    freeConfigFile(file);
    EXPECT_EQ(file.count(), 0);
}

TEST(ConfigFile, SettingChangesOnlyTheFirstExistingKeyOfEverySectionOfThatName) {
    ScratchDirectory scratch;
    scratch.write("COMMIT.DAT", "[Commit]\r\nCOMPORT = 1\r\nCOMPORT = 2\r\n[Other]\r\nCOMPORT = 3\r\n"
                                "[COMMIT]\r\nCOMPORT = 4\r\n");
    ConfigFile file;
    ASSERT_EQ(readConfigFile("COMMIT.DAT", file), 1);
    // Long enough that the texts must grow while the sections are still being visited.
    const std::string value = "~" + std::string(400, ' ') + "~";
    // Matches both [Commit] and [COMMIT]; in the first, only COMPORT = 1 changes and COMPORT = 2
    // stays.
    setConfigValue("commit", "comport", value.c_str(), file);
    // Neither this key nor the section in the next call exists, and the expected text below shows
    // that nothing was added for them.
    setConfigValue("Commit", "NOSUCHKEY", "1", file);
    setConfigValue("NoSuchSection", "COMPORT", "1", file);
    // Written in small letters but read back as COMMIT.DAT, so the existing file must be the one
    // replaced.
    ASSERT_EQ(writeConfigFile("commit.dat", file), 1);
    EXPECT_EQ(scratch.read("COMMIT.DAT"), "\r\n[Commit]\r\nCOMPORT = " + value + "\r\nCOMPORT = 2\r\n\r\n[Other]\r\nCOMPORT = 3\r\n"
                                          "\r\n[COMMIT]\r\nCOMPORT = " + value + "\r\n");
    freeConfigFile(file);
}

TEST(ConfigFile, MissingFilesAndEmptyRecords) {
    ScratchDirectory scratch;
    ConfigFile file;
    // The record is filled first, so the failed read that follows proves that old content is
    // dropped even when the file cannot be opened.
    scratch.write("A.CFG", "[A]\r\nK=1\r\n");
    ASSERT_EQ(readConfigFile("A.CFG", file), 1);
    EXPECT_EQ(readConfigFile("MISSING.CFG", file), 0);
    EXPECT_EQ(file.count(), 0);

    // No sections still counts as success and gives a file of no bytes.
    EXPECT_EQ(writeConfigFile("EMPTY.CFG", file), 1);
    EXPECT_EQ(scratch.read("EMPTY.CFG"), "");
    // The directory NO was never made, so the file cannot be created.
    EXPECT_EQ(writeConfigFile("NO/WAY.CFG", file), 0);
}

TEST(ConfigFile, RunningOutOfMemoryWhileReadingGivesMinusOne) {
    ScratchDirectory scratch;
    std::string text = "[Comm Setup]\r\n";
    // Fifty entries make the texts grow several times, so allocations are spread over the read and
    // not only at its start.
    for (int i = 0; i < 50; ++i) text += "Key" + std::to_string(i) + " = a value long enough to need memory\r\n";
    // A name that does not fit a short string needs memory before the file is even open.
    scratch.write("A-RATHER-LONG-NAME.CFG", text);
    ConfigFile whole;
    // Reset after the record is constructed, so only the read itself is counted.
    allocationsMade = 0;
    ASSERT_EQ(readConfigFile("A-RATHER-LONG-NAME.CFG", whole), 1);
    const int needed = allocationsMade;
    freeConfigFile(whole);
    // Fails the first allocation, the second, one about halfway and the very last. This relies on
    // each read of the same file into a fresh record making the same number of allocations.
    for (int allowed : {0, 1, needed / 2, needed - 1}) {
        ConfigFile file;
        // Set only after the record exists, because constructing its deques may allocate as well.
        allocationsBeforeFailure = allowed;
        int result = readConfigFile("A-RATHER-LONG-NAME.CFG", file);
        // Lifted before the check, since the test framework and the cleanup may need memory
        // themselves.
        allocationsBeforeFailure = -1;
        EXPECT_EQ(result, -1) << allowed;
        // The record may be half filled after a failure, and freeing it must still work.
        freeConfigFile(file);
    }
}

// The game's own setup wrote these files; reading and writing them must settle at once.
TEST(ConfigFile, RealFilesAreStableAfterOneWrite) {
    std::filesystem::path real = testing_support::realDataDirectory();
    if (real.empty()) GTEST_SKIP() << "no real game files";
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"cfg", "commit"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(real / folder)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
    }
    // With no files the loop below would pass without checking anything.
    ASSERT_FALSE(files.empty());
    ScratchDirectory scratch;
    for (const auto& path : files) {
        // Every file is copied to the same name, so the copy of the one before has to be
        // overwritten.
        std::filesystem::copy_file(path, scratch.path() / "ORIGINAL.CFG", std::filesystem::copy_options::overwrite_existing);
        ConfigFile first;
        ASSERT_EQ(readConfigFile("ORIGINAL.CFG", first), 1) << path;
        EXPECT_GT(first.count(), 0) << path;
        ASSERT_EQ(writeConfigFile("FIRST.CFG", first), 1);
        ConfigFile second;
        ASSERT_EQ(readConfigFile("FIRST.CFG", second), 1);
        ASSERT_EQ(writeConfigFile("SECOND.CFG", second), 1);
        // The first write may change blanks, comments and line layout, so the second output is
        // compared with the first and not with the original.
        EXPECT_EQ(scratch.read("SECOND.CFG"), scratch.read("FIRST.CFG")) << path;
        // Stops the test on a difference, because the loop below uses the indexes of the first
        // record on the second.
        ASSERT_EQ(second.count(), first.count()) << path;
        for (int s = 0; s < first.count(); ++s) {
            EXPECT_STREQ(second.name(s), first.name(s)) << path;
            EXPECT_EQ(second.count(s), first.count(s)) << path << " [" << first.name(s) << "]";
        }
        char hangup[60] = "";
        // Files without this entry are passed over. Where it exists, the value keeps its quotes
        // and its inner equals sign, since only the first one on a line splits key from value.
        if (findConfigValue("Commit", "HANGUPSTRING", hangup, sizeof hangup, first) == 1) {
            EXPECT_STREQ(hangup, "\"ATH0=0\"") << path;
        }
        freeConfigFile(first);
        freeConfigFile(second);
    }
}

}  // namespace
