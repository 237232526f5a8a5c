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
using generate::StaleBackup;
using generate::takeStaleBackup;

const std::string Untouched = "[Commit]\r\nCOMMTYPE = 1\r\n";
const std::string Changed = "[Commit]\r\nCOMMTYPE = 3\r\n";

class Journal : public testing::Test {
public:
    testing_support::ScratchDirectory scratch;
};

// A launch stopped where nothing could clean up, then the next start.
TEST_F(Journal, PlayBackPutsCommitDataBackAndDeletesEveryNameThatWasAbsent) {
    scratch.write("COMMIT.DAT", Untouched);
    scratch.write("KOR-BOT.CON", "left by Generate Map & Con files");
    ASSERT_TRUE(beginJournal({"E1L1.MAP", "E1L2.MAP", "KOR-BOT.MAP", "KOR-BOT.CON", "kor-bot.ini"}));
    EXPECT_TRUE(scratch.exists("KOR-BOT.JNL"));

    scratch.write("KOR-BOT.MAP", "prepared map");
    scratch.write("KOR-BOT.DAT", Untouched);
    ASSERT_TRUE(journalWritten({"KOR-BOT.MAP", "kor-bot.dat"}));
    scratch.write("COMMIT.DAT", Changed);
    scratch.write("KOR-BOT.MAP", "changed by someone else since");
    scratch.write("KOR-BOT.CON", "being rewritten when it stopped");
    scratch.write("KOR-BOT.INI", "");  // as a power cut leaves a file it never synced
    scratch.write("E1L1.MAP", "being extracted when it stopped");
    // Copied in with its old time: file times tell nothing.
    scratch.write("E1L2.MAP", "extracted");
    fs::last_write_time("E1L2.MAP", fs::last_write_time("E1L2.MAP") - std::chrono::hours(24));

    EXPECT_EQ(playBackJournal(), "");
    EXPECT_EQ(scratch.read("COMMIT.DAT"), Untouched);
    for (const char* gone : {"KOR-BOT.DAT", "KOR-BOT.INI", "KOR-BOT.MAP", "E1L1.MAP", "E1L2.MAP", "KOR-BOT.JNL"}) {
        EXPECT_FALSE(scratch.exists(gone)) << gone;
    }
    // There before the launch: never deleted by the playback.
    EXPECT_TRUE(scratch.exists("KOR-BOT.CON"));
}

struct BackupCase {
    const char* name;
    const char* journal;        // null: the launch's own, with the backup as `recorded`
    bool backupBeforeLaunch;    // a kor-bot.dat was there when the launch began
    bool recorded;              // the launch recorded the backup once it was whole
    std::string backupAfter;    // what the crash left in kor-bot.dat
    bool commitDataPutBack;
    bool backupStays;
};

void PrintTo(const BackupCase& c, std::ostream* out) { *out << c.name; }

class JournalBackup : public Journal, public testing::WithParamInterface<BackupCase> {};

const BackupCase BackupCases[] = {
    {"CopyCutShort", nullptr, false, false, Untouched.substr(0, 5), false, false},
    {"WholeButNotYetRecorded", nullptr, false, false, Untouched, false, false},
    {"Recorded", nullptr, false, true, Untouched, true, false},
    // The journal was synced, the backup's blocks never reached the disk.
    {"RecordedButEmptyAfterAPowerCut", nullptr, false, true, "", false, false},
    {"RecordedButChangedSince", nullptr, false, true, Untouched.substr(0, 9) + "x", false, false},
    {"LeftByAnEarlierRunAndNotYetTaken", nullptr, true, false, Untouched, false, true},
    {"TakenFromAnEarlierRun", nullptr, true, true, Untouched, true, false},
    // Version 1 journals recorded file times: their backup is judged by the stale backup rule.
    {"OlderJournalUsableBackup", "KOR-BOT launch journal 1\nbegun 5 0\nbackup kor-bot.dat 1 24 5 0\n", false, false, Untouched,
     true, false},
    {"OlderJournalEmptyBackup", "KOR-BOT launch journal 1\nbegun 5 0\nbackup kor-bot.dat 1 24 5 0\n", false, false, "", false,
     false},
    {"OlderJournalBackupWithoutCommitSection", "KOR-BOT launch journal 1\nbegun 5 0\nbackup kor-bot.dat 1 9 5 0\n", false,
     false, "[Other]\r\n", false, false},
};

TEST_P(JournalBackup, CommitDataComesBackOnlyFromABackupThatMatchesItsRecord) {
    const BackupCase& c = GetParam();
    scratch.write("COMMIT.DAT", Untouched);
    if (c.backupBeforeLaunch) scratch.write("KOR-BOT.DAT", Untouched);
    if (c.journal != nullptr) {
        scratch.write("KOR-BOT.JNL", c.journal);
    } else {
        ASSERT_TRUE(beginJournal({}));
        scratch.write("KOR-BOT.DAT", Untouched);
        if (c.recorded) {
            ASSERT_TRUE(journalWritten({"kor-bot.dat"}));
        }
    }
    scratch.write("KOR-BOT.DAT", c.backupAfter);
    // Only once the backup is recorded may COMMIT.DAT change.
    const bool changed = c.recorded || c.journal != nullptr;
    if (changed) scratch.write("COMMIT.DAT", Changed);

    EXPECT_EQ(playBackJournal(), "");
    EXPECT_EQ(scratch.read("COMMIT.DAT"), c.commitDataPutBack || !changed ? Untouched : Changed);
    EXPECT_EQ(scratch.exists("KOR-BOT.DAT"), c.backupStays);
    EXPECT_FALSE(scratch.exists("KOR-BOT.JNL"));
}

INSTANTIATE_TEST_SUITE_P(Cases, JournalBackup, testing::ValuesIn(BackupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Journal, AStaleBackupIsTakenOnlyWhenItCanBeCommitData) {
    struct Case {
        const char* bytes;
        StaleBackup result;
    };
    for (const Case& c : {Case{"\r\n[commit]\r\nCOMMTYPE = 1\r\n", StaleBackup::Taken}, Case{"", StaleBackup::Deleted},
                          Case{"[Comm Setup]\r\nComPort = 2\r\n", StaleBackup::Deleted}}) {
        SCOPED_TRACE(c.bytes);
        scratch.write("COMMIT.DAT", Changed);
        scratch.write("KOR-BOT.DAT", c.bytes);
        ASSERT_TRUE(beginJournal({}));
        EXPECT_EQ(takeStaleBackup(), c.result);
        EXPECT_EQ(generate::backupRecorded(), c.result == StaleBackup::Taken);
        EXPECT_EQ(scratch.exists("KOR-BOT.DAT"), c.result == StaleBackup::Taken);
        // A crash now: a taken backup is put back, COMMIT.DAT is left alone otherwise.
        EXPECT_EQ(playBackJournal(), "");
        EXPECT_EQ(scratch.read("COMMIT.DAT"), c.result == StaleBackup::Taken ? std::string(c.bytes) : Changed);
        EXPECT_FALSE(scratch.exists("KOR-BOT.DAT"));
    }
}

// Where COMMIT.DAT cannot be written back (a full disk), its backup and the journal stay, and
// the next start puts it right.
TEST_F(Journal, ACommitDataThatCannotBeWrittenBackKeepsItsBackupAndTheJournal) {
    scratch.write("COMMIT.DAT", Untouched);
    ASSERT_TRUE(beginJournal({}));
    scratch.write("KOR-BOT.DAT", Untouched);
    ASSERT_TRUE(journalWritten({"kor-bot.dat"}));
    scratch.write("COMMIT.DAT", Changed);
    {
        testing_support::FileSizeLimit limit(8);
        EXPECT_EQ(playBackJournal(), "Error writing COMMIT.DAT");
    }
    EXPECT_EQ(scratch.read("COMMIT.DAT"), Changed);
    EXPECT_EQ(scratch.read("KOR-BOT.DAT"), Untouched);
    EXPECT_TRUE(scratch.exists("KOR-BOT.JNL"));

    EXPECT_EQ(playBackJournal(), "");
    EXPECT_EQ(scratch.read("COMMIT.DAT"), Untouched);
    EXPECT_FALSE(scratch.exists("KOR-BOT.DAT"));
    EXPECT_FALSE(scratch.exists("KOR-BOT.JNL"));
}

// The journal goes last: a name that cannot be deleted keeps it, and the next start tries again.
TEST_F(Journal, AFileThatCannotBeDeletedKeepsTheJournalAndIsNamed) {
    ASSERT_TRUE(beginJournal({"E1L1.MAP", "E1L2.MAP"}));
    fs::create_directory("E1L1.MAP");
    scratch.write("E1L1.MAP/inside", "a folder made where the launch would extract a level");
    scratch.write("E1L2.MAP", "extracted");
    EXPECT_EQ(playBackJournal(), "Error deleting E1L1.MAP");
    EXPECT_FALSE(scratch.exists("E1L2.MAP"));
    EXPECT_TRUE(scratch.exists("KOR-BOT.JNL"));

    fs::remove_all("E1L1.MAP");
    EXPECT_EQ(playBackJournal(), "");
    EXPECT_FALSE(scratch.exists("KOR-BOT.JNL"));
}

TEST_F(Journal, TheStartRemovesTheTemporariesAKillLeft) {
    const char* leftovers[] = {"KOR-BOT.JNL.korbot-tmp", "COMMIT.DAT.korbot-tmp", ".korbot-probe", ".korbot-probe-a1B2c3",
                               "@~A1532D.TMP"};
    scratch.write("COMMIT.DAT", Untouched);
    for (const char* name : leftovers) scratch.write(name, "left by a kill");
    scratch.write(".korbot-probe-of-the-user", "not ours");
    EXPECT_EQ(playBackJournal(), "");
    for (const char* name : leftovers) EXPECT_FALSE(scratch.exists(name)) << name;
    EXPECT_TRUE(scratch.exists(".korbot-probe-of-the-user"));
    EXPECT_EQ(scratch.read("COMMIT.DAT"), Untouched);
}

// A journal is a file anyone may edit: it can only ever remove what a launch makes.
TEST_F(Journal, AJournalWrittenByHandDeletesNothingElse) {
    fs::create_directory("SUB");
    for (const char* name : {"DUKE3D.EXE", "E1L1.MAP", "SUB/E1L2.MAP"}) scratch.write(name, "a file");
    scratch.write("COMMIT.DAT", Changed);
    scratch.write("KOR-BOT.JNL",
                  "KOR-BOT launch journal 2\nmade DUKE3D.EXE 1\nmade SUB/E1L2.MAP 1\nmade ../E1L2.MAP 1\n"
                  "made E1L1.MAP 1\nbackup COMMIT.DAT 1 6 0\n");
    EXPECT_EQ(playBackJournal(), "");
    EXPECT_TRUE(scratch.exists("DUKE3D.EXE"));
    EXPECT_TRUE(scratch.exists("SUB/E1L2.MAP"));
    EXPECT_EQ(scratch.read("COMMIT.DAT"), Changed);
    EXPECT_FALSE(scratch.exists("E1L1.MAP"));
    EXPECT_FALSE(scratch.exists("KOR-BOT.JNL"));

    for (const char* journal : {"not a journal\nmade DUKE3D.EXE 1\n", "KOR-BOT launch journal 3\nmade DUKE3D.EXE 1\n"}) {
        scratch.write("KOR-BOT.JNL", journal);
        EXPECT_EQ(playBackJournal(), "");
        EXPECT_TRUE(scratch.exists("DUKE3D.EXE"));
        EXPECT_FALSE(scratch.exists("KOR-BOT.JNL"));
    }
}

}  // namespace
