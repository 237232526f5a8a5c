/*
 * Runs the extractor in a scratch directory and judges it by its exit status, its messages and the
 * files it leaves. Each test writes a group file, sometimes puts other entries in the way, and
 * calls unpackGroup through a helper that captures the messages. Listing the whole directory
 * afterwards also catches files that should not have been written. The wildcard matcher is tested
 * by itself, without files.
 */
#include "unpack.h"

#include "group_file.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace {

using testing_support::ScratchDirectory;

struct Unpacked {
    int status;
    std::string errors;
};

// unpackGroup writes its messages to a FILE, so a temporary one collects them. It must be rewound
// before reading, as the position stands at the end after the writes.
Unpacked unpack(const char* group, std::vector<std::string> patterns) {
    std::FILE* errors = std::tmpfile();
    int status = grpunpak::unpackGroup(group, patterns, errors);
    std::string text;
    std::rewind(errors);
    // `c` is an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(errors)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(errors);
    return {status, text};
}

// Sorted because directory_iterator gives no fixed order. The order is by bytes, capitals before
// small letters, so "duke3d.grp" comes after "E1L2.MAP". Links and subdirectories are listed too,
// but not what lies inside them.
std::vector<std::string> filesIn(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(MatchesPattern, DosWildcardsWithoutRegardToCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.MAP", "E1L1.MAP", true},  {"*.MAP", "e2l10.map", true},  {"*.MAP", "E1L1.MAPX", false},
        {"*.MAP", "KOR-BOT.CON", false}, {"E1L1.MAP", "e1l1.MAP", true}, {"E1L1.MAP", "E1L11.MAP", false},
        {"E?L1.MAP", "E4L1.MAP", true}, {"*", "ANYTHING", true},       {"*L1*", "E3L11.MAP", true},
        {"*.M?P", "A.MAP.MXXP", false}, {"*.M?P", "A.MAP.MXP", true},
    };
    // The last two patterns need backtracking. In A.MAP.MXP the first ".MAP" uses up "*.M?P" with
    // ".MXP" left over, so the star takes more until the second dot fits. In A.MAP.MXXP the "?"
    // takes one X, "P" meets the other, and no later start fits.
    for (const Case& c : cases) {
        EXPECT_EQ(grpunpak::matchesPattern(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
    }
}

class Unpack : public testing::Test {
protected:
    // An ASSERT that fails here ends only this helper: the test is marked as failed, but its body
    // goes on.
    void makeGroup(const std::vector<group_file::Member>& members) {
        ASSERT_TRUE(group_file::writeGroup("DUKE3D.GRP", members));
    }
    // GoogleTest makes a new fixture object for each test, so no test sees another's files.
    ScratchDirectory scratch;
};

TEST_F(Unpack, WritesTheNamedMemberOnly) {
    makeGroup({{"E1L1.MAP", "one"}, {"E1L2.MAP", "two"}, {"GAME.CON", "con"}});
    Unpacked run = unpack("DUKE3D.GRP", {"e1l2.map"});
    EXPECT_EQ(run.status, 0) << run.errors;
    // The pattern was in small letters; the file takes its name from the group's directory.
    EXPECT_EQ(filesIn(scratch.path()), (std::vector<std::string>{"DUKE3D.GRP", "E1L2.MAP"}));
    EXPECT_EQ(scratch.read("E1L2.MAP"), "two");
}

TEST_F(Unpack, PatternTakesEveryMapWithTwelveCharacterNames) {
    makeGroup({{"E2L10.MAP", "ten"}, {"LOGO.ANM", "anm"}, {"ABCDEFGH.MAP", "full"}, {"E1L1.MAP", ""}});
    Unpacked run = unpack("DUKE3D.GRP", {"*.MAP"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(filesIn(scratch.path()), (std::vector<std::string>{"ABCDEFGH.MAP", "DUKE3D.GRP", "E1L1.MAP", "E2L10.MAP"}));
    EXPECT_EQ(scratch.read("ABCDEFGH.MAP"), "full");
    // A member without data still counts as a match and becomes an empty file.
    EXPECT_EQ(scratch.read("E1L1.MAP"), "");
}

// Wanted members at the start, in the middle and at the end of a directory of several blocks.
TEST_F(Unpack, FindsMembersAllOverALongDirectory) {
    std::vector<group_file::Member> members;
    // Each member holds its own index as text, so data taken from a wrong offset would show in the
    // reads below.
    for (int i = 0; i < 40000; ++i) members.push_back({"M" + std::to_string(i) + ".DAT", std::to_string(i)});
    members[0].name = "FIRST.MAP";
    members[20000].name = "MIDDLE.MAP";
    members[39999].name = "LAST.MAP";
    makeGroup(members);
    Unpacked run = unpack("DUKE3D.GRP", {"*.MAP"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(filesIn(scratch.path()), (std::vector<std::string>{"DUKE3D.GRP", "FIRST.MAP", "LAST.MAP", "MIDDLE.MAP"}));
    EXPECT_EQ(scratch.read("FIRST.MAP"), "0");
    EXPECT_EQ(scratch.read("MIDDLE.MAP"), "20000");
    EXPECT_EQ(scratch.read("LAST.MAP"), "39999");
}

TEST_F(Unpack, KeepsFilesAlreadyHereWhateverTheirCase) {
    // The group is stored in small letters and asked for in capitals, which also tests the search
    // for a bare group name in any case.
    ASSERT_TRUE(group_file::writeGroup("duke3d.grp", {{"E1L1.MAP", "stock"}, {"E1L2.MAP", "two"}}));
    scratch.write("e1l1.map", "the user's own");
    Unpacked run = unpack("DUKE3D.GRP", {"*.MAP"});
    // Keeping a file is reported but is no failure, and its pattern still counts as matched.
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.errors.find("E1L1.MAP is already here; kept"), std::string::npos) << run.errors;
    EXPECT_EQ(filesIn(scratch.path()), (std::vector<std::string>{"E1L2.MAP", "duke3d.grp", "e1l1.map"}));
    EXPECT_EQ(scratch.read("e1l1.map"), "the user's own");
}

// A level is a file of the program's own: what stands in its place that is no regular file is
// replaced by a fresh one, and nothing it pointed to is written. A link to a regular file is the
// user's own level.
TEST_F(Unpack, LevelsTakeThePlaceOfWhatIsNoRegularFile) {
    // Working one level down lets the links point to "../" and still stay inside the scratch
    // directory. The group goes into GAME by its relative name, while scratch.write puts MINE.MAP
    // beside GAME.
    std::filesystem::create_directory("GAME");
    std::filesystem::current_path("GAME");
    makeGroup({{"E1L1.MAP", "one"}, {"E1L2.MAP", "two"}, {"E1L3.MAP", "three"}, {"E1L4.MAP", "four"}});
    scratch.write("MINE.MAP", "the user's own");
    std::filesystem::create_symlink("../NOTHING.MAP", "E1L1.MAP");
    std::filesystem::create_symlink("/dev/null", "e1l2.map");
    // Opening a FIFO for writing normally waits for a reader, so an extractor that wrote into it
    // would hang here.
    ASSERT_EQ(mkfifo("E1L3.MAP", 0600), 0);
    std::filesystem::create_symlink("../MINE.MAP", "E1L4.MAP");
    Unpacked run = unpack("DUKE3D.GRP", {"*.MAP"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(filesIn("."), (std::vector<std::string>{"DUKE3D.GRP", "E1L1.MAP", "E1L2.MAP", "E1L3.MAP", "E1L4.MAP"}));
    for (const char* name : {"E1L1.MAP", "E1L2.MAP", "E1L3.MAP"}) {
        // symlink_status does not follow links; plain status would also accept a link to a regular
        // file.
        EXPECT_EQ(std::filesystem::symlink_status(name).type(), std::filesystem::file_type::regular) << name;
    }
    EXPECT_EQ(scratch.read("GAME/E1L3.MAP"), "three");
    EXPECT_TRUE(std::filesystem::is_symlink("E1L4.MAP"));
    EXPECT_EQ(scratch.read("MINE.MAP"), "the user's own");
    EXPECT_FALSE(scratch.exists("NOTHING.MAP"));
    std::filesystem::current_path(scratch.path());
}

TEST_F(Unpack, DamagedGroupWritesNothing) {
    std::string bytes = group_file::buildGroup({{"E1L1.MAP", "complete"}, {"E1L2.MAP", "cut short"}});
    // The full file has 16 + 2 * 16 + 8 + 9 = 65 bytes, of which 62 are kept. E1L1.MAP is still
    // whole at 48 to 56, yet it must not be written, because the walk over all entries comes
    // before the first extraction.
    scratch.write("DUKE3D.GRP", bytes.substr(0, bytes.size() - 3));
    Unpacked run = unpack("DUKE3D.GRP", {"*.MAP"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("DUKE3D.GRP is damaged: cut short"), std::string::npos) << run.errors;
    EXPECT_EQ(filesIn(scratch.path()), (std::vector<std::string>{"DUKE3D.GRP"}));
}

TEST_F(Unpack, MissingGroupIsReported) {
    Unpacked run = unpack("DUKE3D.GRP", {"*.MAP"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("cannot open DUKE3D.GRP"), std::string::npos) << run.errors;
}

TEST_F(Unpack, MemberNamesWithPathSeparatorsAreRefused) {
    // With SUB in place, "SUB/E1.MAP" is a path that could be created, so only the refusal keeps
    // it out.
    std::filesystem::create_directory("SUB");
    makeGroup({{"../EVIL.MAP", "x"}, {"SUB/E1.MAP", "y"}, {"SUB\\E2.MAP", "z"}, {"GOOD.MAP", "g"}});
    Unpacked run = unpack("DUKE3D.GRP", {"*.MAP"});
    // A refused member sets the status but does not stop the run: GOOD.MAP, the last one, is still
    // written.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("refusing member \"../EVIL.MAP\""), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("refusing member \"SUB/E1.MAP\""), std::string::npos) << run.errors;
    // To Linux a backslash is an ordinary character in a name, so "SUB\E2.MAP" would appear in
    // this list if it were written.
    EXPECT_EQ(filesIn(scratch.path()), (std::vector<std::string>{"DUKE3D.GRP", "GOOD.MAP", "SUB"}));
    EXPECT_TRUE(filesIn(scratch.path() / "SUB").empty());
    EXPECT_FALSE(std::filesystem::exists(scratch.path().parent_path() / "EVIL.MAP"));
}

TEST_F(Unpack, RequestedNamesWithPathSeparatorsAreRefusedBeforeReading) {
    makeGroup({{"E1L1.MAP", "one"}});
    // Status 2 marks a wrong command line, found before the group is opened. The empty pattern is
    // refused as well.
    for (const char* name : {"../E1L1.MAP", "/tmp/E1L1.MAP", "DIR\\E1L1.MAP", ""}) {
        Unpacked run = unpack("DUKE3D.GRP", {name});
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_NE(run.errors.find("refusing"), std::string::npos) << name;
    }
    EXPECT_EQ(filesIn(scratch.path()), (std::vector<std::string>{"DUKE3D.GRP"}));
}

TEST_F(Unpack, NameNotInTheGroupIsReported) {
    makeGroup({{"E1L1.MAP", "one"}});
    Unpacked run = unpack("DUKE3D.GRP", {"E9L9.MAP"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("no member of DUKE3D.GRP matches E9L9.MAP"), std::string::npos) << run.errors;
}

TEST_F(Unpack, RealGroupFile) {
    auto real = testing_support::realDataDirectory();
    if (real.empty()) GTEST_SKIP() << "no real game files";
    // This path has separators, which are refused in patterns but allowed for the group itself.
    // The group lies elsewhere, so the list below holds only extracted files.
    std::string group = (real / "grp" / "nitro404_TEST.GRP").string();
    Unpacked run = unpack(group.c_str(), {"*.TXT"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(filesIn(scratch.path()), (std::vector<std::string>{"README.TXT", "TEST.TXT"}));
    EXPECT_EQ(scratch.read("README.TXT").size(), 15u);
    EXPECT_EQ(scratch.read("TEST.TXT").size(), 9u);
}

}  // namespace
