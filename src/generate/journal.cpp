#include "generate/journal.h"

#include "common/text.h"
#include "config/config_file.h"
#include "generate/map_file.h"
#include "generate/standard_maps.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_content.h"
#include "platform/files/writable_directory.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace generate {

namespace {

// Version 1 recorded sizes and file times; version 2 sizes and checksums.
constexpr const char* JournalHeading = "KOR-BOT launch journal ";
constexpr int JournalVersion = 2;
constexpr long JournalSizeLimit = 64 * 1024;  // far more than any launch lists

struct Entry {
    std::string name;
    bool backup = false;
    bool absentBefore = false;
    bool recorded = false;  // `content` is what the launch wrote
    platform::FileContent content;
    bool olderRecord = false;  // a version 1 journal recorded it, by a time that cannot be checked
};

struct Journal {
    std::vector<Entry> entries;
};

Journal current;

// Only names a launch makes are ever played back: a journal edited by hand deletes nothing else.
bool launchMakes(const char* name) {
    for (const char* made : {"KOR-BOT.MAP", "KOR-BOT.CON", "kor-bot.ini", BackupName, TemporaryMapName}) {
        if (strcasecmp(name, made) == 0) return true;
    }
    for (int i = 0; i < StandardMapCount; ++i) {
        if (strcasecmp(name, standardMapName(i)) == 0) return true;
    }
    return false;
}

std::string journalText(const Journal& journal) {
    std::string text = JournalHeading + std::to_string(JournalVersion) + "\n";
    char line[160];
    for (const Entry& entry : journal.entries) {
        std::snprintf(line, sizeof line, "%s %s %d", entry.backup ? "backup" : "made", entry.name.c_str(),
                      entry.absentBefore ? 1 : 0);
        text += line;
        if (entry.recorded) {
            std::snprintf(line, sizeof line, " %" PRId64 " %08" PRIx32, entry.content.size, entry.content.checksum);
            text += line;
        }
        text += "\n";
    }
    return text;
}

// Lines that do not read as the journal writes them are skipped.
bool parseJournal(FILE* file, Journal& journal) {
    char line[256];
    const std::size_t headingLength = std::strlen(JournalHeading);
    if (std::fgets(line, sizeof line, file) == nullptr || std::strncmp(line, JournalHeading, headingLength) != 0) return false;
    const int version = std::atoi(line + headingLength);
    if (version != 1 && version != JournalVersion) return false;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        char kind[16], name[32];
        int absent = 0;
        Entry entry;
        int fields = 0;
        bool recorded = false;
        if (version == 1) {
            int64_t size = 0, seconds = 0, nanoseconds = 0;
            fields = std::sscanf(line, "%15s %31s %d %" SCNd64 " %" SCNd64 " %" SCNd64, kind, name, &absent, &size, &seconds,
                                 &nanoseconds);
            if (fields != 3 && fields != 6) continue;
            entry.olderRecord = fields == 6;
        } else {
            fields = std::sscanf(line, "%15s %31s %d %" SCNd64 " %8" SCNx32, kind, name, &absent, &entry.content.size,
                                 &entry.content.checksum);
            if (fields != 3 && fields != 5) continue;
            recorded = fields == 5;
        }
        bool backup = std::strcmp(kind, "backup") == 0;
        bool known = backup ? strcasecmp(name, BackupName) == 0 : std::strcmp(kind, "made") == 0 && launchMakes(name);
        if (!known) continue;
        entry.name = name;
        entry.backup = backup;
        entry.absentBefore = absent != 0;
        entry.recorded = recorded;
        journal.entries.push_back(entry);
    }
    return true;
}

bool writeJournal() {
    std::string text = journalText(current);
    return platform::replaceDosFile(JournalName, text.data(), text.size());
}

Entry* entryOf(const std::string& name) {
    for (Entry& entry : current.entries) {
        if (strcasecmp(entry.name.c_str(), name.c_str()) == 0) return &entry;
    }
    return nullptr;
}

Entry* backupEntry() {
    for (Entry& entry : current.entries) {
        if (entry.backup) return &entry;
    }
    return nullptr;
}

// False when the journal lists the name already.
bool addEntry(const std::string& name, bool backup) {
    if (entryOf(name) != nullptr) return false;
    Entry entry;
    entry.name = name;
    entry.backup = backup;
    entry.absentBefore = !platform::dosEntryPresent(name.c_str());
    current.entries.push_back(entry);
    return true;
}

// The stale backup rule: only a file that can be COMMIT.DAT is ever put in its place.
bool staleBackupUsable() {
    platform::FileContent content;
    if (!platform::ownFilePresent(BackupName) || !platform::dosFileContent(BackupName, content) || content.size == 0) {
        return false;
    }
    config::ConfigFile file;
    bool usable = false;
    if (config::readConfigFile(BackupName, file) == 1) {
        for (int32_t section = 0; section < file.count() && !usable; ++section) {
            usable = common::sameName(file.name(section), "Commit") != 0;
        }
    }
    config::freeConfigFile(file);
    return usable;
}

enum class BackupFate { Kept, PutBack, Deleted };

BackupFate backupFate() {
    const Entry* backup = backupEntry();
    if (backup == nullptr || !platform::ownFilePresent(BackupName)) return BackupFate::Kept;
    if (backup->recorded) {
        platform::FileContent now;
        bool matches = platform::dosFileContent(BackupName, now) && now == backup->content;
        return matches ? BackupFate::PutBack : BackupFate::Deleted;
    }
    if (backup->olderRecord) return staleBackupUsable() ? BackupFate::PutBack : BackupFate::Deleted;
    // One that was there before the launch is left for the stale backup rule.
    return backup->absentBefore ? BackupFate::Deleted : BackupFate::Kept;
}

std::string deletionFailure(const std::string& name) {
    char text[80];
    std::snprintf(text, sizeof text, "Error deleting %s", platform::dosPath(name.c_str()).c_str());
    return text;
}

// What a kill may leave of the program's own, by their fixed names.
void removeLeftovers() {
    platform::removeReplacementLeftover(JournalName);
    platform::removeReplacementLeftover("commit.dat");
    platform::removeProbeLeftovers();
    platform::deleteDosFile(TemporaryMapName);
}

}  // namespace

bool beginJournal(const std::vector<std::string>& made) {
    current = Journal{};
    for (const std::string& name : made) addEntry(name, false);
    addEntry(BackupName, true);
    if (writeJournal()) return true;
    platform::deleteDosFile(JournalName);
    return false;
}

bool journalAboutToMake(const std::vector<std::string>& made) {
    bool added = false;
    for (const std::string& name : made) added = addEntry(name, false) || added;
    return !added || writeJournal();
}

bool journalWritten(const std::vector<std::string>& names) {
    // All written first and synced after: the first sync takes most of them to the disk at once.
    for (const std::string& name : names) {
        if (!platform::syncDosFile(name.c_str())) return false;
    }
    if (!platform::syncCurrentDirectory()) return false;
    for (const std::string& name : names) {
        Entry* entry = entryOf(name);
        if (entry == nullptr) continue;
        entry->recorded = platform::dosFileContent(name.c_str(), entry->content);
        if (!entry->recorded) return false;
    }
    return writeJournal();
}

bool backupRecorded() {
    const Entry* backup = backupEntry();
    return backup != nullptr && backup->recorded;
}

StaleBackup takeStaleBackup() {
    Entry* backup = backupEntry();
    if (backup == nullptr) return StaleBackup::Failed;
    if (staleBackupUsable()) {
        return journalWritten({BackupName}) ? StaleBackup::Taken : StaleBackup::Failed;
    }
    // From here on the name is the launch's own: whatever it holds after a crash goes.
    backup->absentBefore = true;
    if (!writeJournal() || !platform::deleteDosFile(BackupName)) return StaleBackup::Failed;
    return StaleBackup::Deleted;
}

std::vector<std::string> namesAbsentBefore() {
    std::vector<std::string> names;
    for (const Entry& entry : current.entries) {
        if (!entry.backup && entry.absentBefore) names.push_back(entry.name);
    }
    return names;
}

std::string undoLaunch(const std::vector<std::string>& deleted) {
    std::string failure;
    const BackupFate fate = backupFate();
    bool putBack = fate != BackupFate::PutBack || putBackFile(BackupName, "commit.dat") == 1;
    for (const std::string& name : deleted) {
        if (!platform::deleteDosFile(name.c_str()) && failure.empty()) failure = deletionFailure(name);
    }
    // On a nearly full disk the copy back may need the room the files just deleted held.
    if (!putBack) putBack = putBackFile(BackupName, "commit.dat") == 1;
    if (!putBack) {
        failure = CommitDataNotWritten;  // the backup stays, and the journal with it
    } else if (fate != BackupFate::Kept && !platform::deleteDosFile(BackupName) && failure.empty()) {
        failure = deletionFailure(BackupName);
    }
    // The journal may go only once what it undid is on the disk.
    platform::syncCurrentDirectory();
    if (!failure.empty()) return failure;
    current = Journal{};
    if (!platform::deleteDosFile(JournalName)) return deletionFailure(JournalName);
    platform::syncCurrentDirectory();
    return {};
}

std::string playBackJournal() {
    removeLeftovers();
    FILE* file = platform::openDosFile(JournalName, "rb");
    if (file == nullptr) return {};
    Journal left;
    bool known = std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) <= JournalSizeLimit && std::fseek(file, 0, SEEK_SET) == 0 &&
                 parseJournal(file, left);
    std::fclose(file);
    current = known ? left : Journal{};
    return undoLaunch(namesAbsentBefore());
}

}  // namespace generate
