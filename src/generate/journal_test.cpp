#include "generate/journal.h"

#include "support/file_size_limit.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using generate::beginJournal;
using generate::journalWritten;
using generate::playBackJournal;

const std::string Untouched = "[Commit]\r\nCOMMTYPE = 1\r\n";

class Journal : public testing::Test {
public:
    testing_support::ScratchDirectory scratch;
};

// A launch stopped where nothing could clean up, then the next start.
TEST_F(Journal, PlayBackPutsCommitDataBackAndDeletesOnlyWhatTheLaunchWrote) {
    scratch.write("COMMIT.DAT", Untouched);
    scratch.write("KOR-BOT.CON", "left by Generate Map & Con files");
    ASSERT_TRUE(beginJournal({"E1L1.MAP", "E1L2.MAP", "KOR-BOT.MAP", "KOR-BOT.CON", "kor-bot.ini"}, true));
    EXPECT_TRUE(scratch.exists("KOR-BOT.JNL"));

    scratch.write("KOR-BOT.MAP", "prepared map");
    ASSERT_TRUE(journalWritten({"KOR-BOT.MAP"}));
    scratch.write("KOR-BOT.MAP", "changed by someone else since");
    scratch.write("KOR-BOT.DAT", Untouched);
    ASSERT_TRUE(journalWritten({"kor-bot.dat"}));
    scratch.write("COMMIT.DAT", "[Commit]\r\nCOMMTYPE = 3\r\n");
    scratch.write("KOR-BOT.CON", "being rewritten when it stopped");
    scratch.write("KOR-BOT.INI", "being written when it stopped");
    scratch.write("E1L1.MAP", "being extracted when it stopped");
    // Absent before, but older than the journal: not the launch's.
    scratch.write("E1L2.MAP", "copied in with its old time");
    fs::last_write_time("E1L2.MAP", fs::last_write_time("E1L2.MAP") - std::chrono::hours(24));

    playBackJournal();
    EXPECT_EQ(scratch.read("COMMIT.DAT"), Untouched);
    for (const char* gone : {"KOR-BOT.DAT", "KOR-BOT.INI", "E1L1.MAP", "KOR-BOT.JNL"}) EXPECT_FALSE(scratch.exists(gone)) << gone;
    for (const char* kept : {"KOR-BOT.MAP", "KOR-BOT.CON", "E1L2.MAP"}) EXPECT_TRUE(scratch.exists(kept)) << kept;
}

TEST_F(Journal, ABackupCutShortNeverReplacesCommitData) {
    scratch.write("COMMIT.DAT", Untouched);
    ASSERT_TRUE(beginJournal({}, true));
    scratch.write("KOR-BOT.DAT", Untouched.substr(0, 5));  // the copy was under way
    playBackJournal();
    EXPECT_EQ(scratch.read("COMMIT.DAT"), Untouched);
    EXPECT_FALSE(scratch.exists("KOR-BOT.DAT"));
    EXPECT_FALSE(scratch.exists("KOR-BOT.JNL"));
}

TEST_F(Journal, ABackupLeftByAnOlderRunCountsAsWhole) {
    scratch.write("KOR-BOT.DAT", Untouched);
    scratch.write("COMMIT.DAT", "[Commit]\r\nCOMMTYPE = 3\r\n");
    ASSERT_TRUE(beginJournal({}, true));
    playBackJournal();
    EXPECT_EQ(scratch.read("COMMIT.DAT"), Untouched);
    EXPECT_FALSE(scratch.exists("KOR-BOT.DAT"));
}

// Where COMMIT.DAT cannot be written back (a full disk), its backup and the journal stay, and
// the next start puts it right.
TEST_F(Journal, ACommitDataThatCannotBeWrittenBackKeepsItsBackupAndTheJournal) {
    const std::string changed = "[Commit]\r\nCOMMTYPE = 3\r\n";
    scratch.write("KOR-BOT.DAT", Untouched);
    scratch.write("COMMIT.DAT", changed);
    ASSERT_TRUE(beginJournal({}, true));
    {
        testing_support::FileSizeLimit limit(8);
        EXPECT_FALSE(playBackJournal());
    }
    EXPECT_EQ(scratch.read("COMMIT.DAT"), changed);
    EXPECT_EQ(scratch.read("KOR-BOT.DAT"), Untouched);
    EXPECT_TRUE(scratch.exists("KOR-BOT.JNL"));

    EXPECT_TRUE(playBackJournal());
    EXPECT_EQ(scratch.read("COMMIT.DAT"), Untouched);
    EXPECT_FALSE(scratch.exists("KOR-BOT.DAT"));
    EXPECT_FALSE(scratch.exists("KOR-BOT.JNL"));
}

// A journal is a file anyone may edit: it can only ever remove what a launch makes.
TEST_F(Journal, AJournalWrittenByHandDeletesNothingElse) {
    fs::create_directory("SUB");
    for (const char* name : {"DUKE3D.EXE", "E1L1.MAP", "SUB/E1L2.MAP"}) scratch.write(name, "a file");
    scratch.write("KOR-BOT.JNL",
                  "KOR-BOT launch journal 1\nbegun 0 0\nmade DUKE3D.EXE 1\nmade SUB/E1L2.MAP 1\nmade ../E1L2.MAP 1\n"
                  "made E1L1.MAP 1\nbackup COMMIT.DAT 0 6 0 0\n");
    playBackJournal();
    EXPECT_TRUE(scratch.exists("DUKE3D.EXE"));
    EXPECT_TRUE(scratch.exists("SUB/E1L2.MAP"));
    EXPECT_FALSE(scratch.exists("E1L1.MAP"));
    EXPECT_FALSE(scratch.exists("KOR-BOT.JNL"));

    scratch.write("KOR-BOT.JNL", "not a journal\nmade DUKE3D.EXE 1\n");
    playBackJournal();
    EXPECT_TRUE(scratch.exists("DUKE3D.EXE"));
    EXPECT_FALSE(scratch.exists("KOR-BOT.JNL"));
}

}  // namespace
