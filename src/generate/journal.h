#pragma once

#include <string>
#include <vector>

// The journal of a launch, KOR-BOT.JNL in the game directory: what the launch is about to make
// and change, on the disk before it does. A launch stopped where nothing could clean up
// (SIGKILL, a crash, a power cut) leaves it behind, and playing it back puts the game directory
// back as it was before the launch:
// - every name the journal lists as absent before the launch is deleted, whatever is in it;
// - a file that was there before the launch stays as it is;
// - COMMIT.DAT is put back from its backup kor-bot.dat when the backup holds the bytes the
//   journal recorded for it. The backup is recorded only once it is on the disk and COMMIT.DAT
//   is changed only after that, so a backup that does not match means COMMIT.DAT was never
//   changed: that backup is deleted.
// The journal knows content (sizes and checksums), never file times, and goes last: once every
// undo step has succeeded.

namespace generate {

inline constexpr const char* JournalName = "KOR-BOT.JNL";
inline constexpr const char* BackupName = "kor-bot.dat";
// Shown when COMMIT.DAT could not be put back from its backup.
inline constexpr const char* CommitDataNotWritten = "Error writing COMMIT.DAT";

// Starts the journal with the files the launch will make; kor-bot.dat is always listed, as the
// backup of COMMIT.DAT. False, with nothing written, when the journal cannot be written.
bool beginJournal(const std::vector<std::string>& made);
// Adds files the launch is about to make that the journal does not list yet.
bool journalAboutToMake(const std::vector<std::string>& made);
// These files are now as the launch wrote them: once they and their directory are synced to the
// disk, their size and checksum are recorded. False when that cannot be done or the journal
// cannot be written.
bool journalWritten(const std::vector<std::string>& names);
// Whether the journal holds what kor-bot.dat must be to be put back.
bool backupRecorded();

enum class StaleBackup { Taken, Deleted, Failed };
// A kor-bot.dat that no journal vouches for, left by an earlier run. Non-empty and holding a
// "Commit" section, it holds the untouched COMMIT.DAT: it is synced and recorded as the backup
// (Taken). Anything else of that name is deleted (Deleted). Failed: the journal could not be
// written or the file deleted.
StaleBackup takeStaleBackup();

// The names the journal lists as absent before the launch.
std::vector<std::string> namesAbsentBefore();

// The clean-up of the launch: COMMIT.DAT is put back by the rule above, `deleted` are deleted,
// then the journal. Empty when all went; else the error box's text, naming the first file that
// could not be deleted or put back, and the journal stays for the next start.
std::string undoLaunch(const std::vector<std::string>& deleted);

// Removes the temporaries of the program's own that a kill left in the game directory, then
// plays back a journal left behind; without one nothing else happens. Empty when all went;
// else the error box's text, as undoLaunch gives it.
std::string playBackJournal();

}  // namespace generate
