#pragma once

#include <string>
#include <vector>

// The journal of a launch, KOR-BOT.JNL in the game directory: what the launch is about to make
// and change, written and synced to disk before it does. A launch stopped where nothing could
// clean up (SIGKILL, a crash, a power cut) leaves it behind, and playing it back puts the game
// directory right: COMMIT.DAT comes back from its backup, and every file the launch made goes,
// but only while it is still the file the launch wrote.

namespace generate {

inline constexpr const char* JournalName = "KOR-BOT.JNL";
// Shown when COMMIT.DAT could not be put back from its backup.
inline constexpr const char* CommitDataNotWritten = "Error writing COMMIT.DAT";

// Starts the journal with the files the launch will make. With `backup`, kor-bot.dat is listed
// as the backup of COMMIT.DAT; one already there (left by an older run) counts as whole. False,
// with nothing written, when the journal cannot be written.
bool beginJournal(const std::vector<std::string>& made, bool backup);
// Adds files the launch is about to make.
bool journalAboutToMake(const std::vector<std::string>& made);
// These files are now as the launch wrote them: their size and time are recorded.
bool journalWritten(const std::vector<std::string>& names);
// The launch has cleaned up after itself.
void endJournal();

// A journal left behind is played back and deleted; without one nothing happens. False when
// COMMIT.DAT could not be written back: its backup and the journal then stay for the next try.
bool playBackJournal();

}  // namespace generate
