#include "generate/journal.h"

#include "generate/map_file.h"
#include "generate/standard_maps.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_stamp.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace generate {

namespace {

constexpr const char* JournalHeading = "KOR-BOT launch journal 1";
constexpr const char* BackupName = "kor-bot.dat";
constexpr long JournalSizeLimit = 64 * 1024;  // far more than any launch lists

struct Entry {
    std::string name;
    bool backup = false;
    bool absentBefore = false;
    bool written = false;  // the stamp is known
    platform::FileStamp stamp;
};

struct Journal {
    platform::FileTime begun;
    std::vector<Entry> entries;
};

Journal current;

// Only names a launch makes are ever played back: a journal edited by hand deletes nothing else.
bool launchMakes(const char* name) {
    for (const char* made : {"KOR-BOT.MAP", "KOR-BOT.CON", "kor-bot.ini", BackupName, "@~a1532d.tmp"}) {
        if (strcasecmp(name, made) == 0) return true;
    }
    for (int i = 0; i < StandardMapCount; ++i) {
        if (strcasecmp(name, standardMapName(i)) == 0) return true;
    }
    return false;
}

std::string journalText(const Journal& journal) {
    std::string text = std::string(JournalHeading) + "\n";
    char line[160];
    std::snprintf(line, sizeof line, "begun %" PRId64 " %" PRId64 "\n", journal.begun.seconds, journal.begun.nanoseconds);
    text += line;
    for (const Entry& entry : journal.entries) {
        std::snprintf(line, sizeof line, "%s %s %d", entry.backup ? "backup" : "made", entry.name.c_str(),
                      entry.absentBefore ? 1 : 0);
        text += line;
        if (entry.written) {
            std::snprintf(line, sizeof line, " %" PRId64 " %" PRId64 " %" PRId64, entry.stamp.size,
                          entry.stamp.changed.seconds, entry.stamp.changed.nanoseconds);
            text += line;
        }
        text += "\n";
    }
    return text;
}

// Lines that do not read as the journal writes them are skipped.
bool parseJournal(FILE* file, Journal& journal) {
    char line[256];
    if (std::fgets(line, sizeof line, file) == nullptr || std::strncmp(line, JournalHeading, std::strlen(JournalHeading)) != 0) {
        return false;
    }
    while (std::fgets(line, sizeof line, file) != nullptr) {
        char kind[16], name[32];
        int absent = 0;
        Entry entry;
        int fields = std::sscanf(line, "%15s %31s %d %" SCNd64 " %" SCNd64 " %" SCNd64, kind, name, &absent, &entry.stamp.size,
                                 &entry.stamp.changed.seconds, &entry.stamp.changed.nanoseconds);
        if (fields == 3 && std::strcmp(kind, "begun") == 0) {
            std::sscanf(line, "begun %" SCNd64 " %" SCNd64, &journal.begun.seconds, &journal.begun.nanoseconds);
            continue;
        }
        bool backup = std::strcmp(kind, "backup") == 0;
        bool known = backup ? strcasecmp(name, BackupName) == 0 : std::strcmp(kind, "made") == 0 && launchMakes(name);
        if ((fields != 3 && fields != 6) || !known) continue;
        entry.name = name;
        entry.backup = backup;
        entry.absentBefore = absent != 0;
        entry.written = fields == 6;
        journal.entries.push_back(entry);
    }
    return true;
}

bool writeJournal() {
    std::string text = journalText(current);
    return platform::replaceDosFile(JournalName, text.data(), text.size()) && platform::syncCurrentDirectory();
}

void addEntry(const std::string& name, bool backup) {
    Entry entry;
    entry.name = name;
    entry.backup = backup;
    entry.written = platform::dosFileStamp(name.c_str(), entry.stamp);
    entry.absentBefore = !entry.written;
    // Only an old backup is whole already; any other file there before is about to be rewritten.
    entry.written = entry.written && backup;
    current.entries.push_back(entry);
}

// Still the file the launch wrote, or one it was making when it stopped.
bool madeByTheLaunch(const Entry& entry, const Journal& journal) {
    platform::FileStamp now;
    if (!platform::dosFileStamp(entry.name.c_str(), now)) return false;
    if (entry.written) return now == entry.stamp;
    return entry.absentBefore && !(now.changed < journal.begun);
}

}  // namespace

bool beginJournal(const std::vector<std::string>& made, bool backup) {
    current = Journal{};
    current.begun = platform::fileClockNow();
    for (const std::string& name : made) addEntry(name, false);
    if (backup) addEntry(BackupName, true);
    if (writeJournal()) return true;
    platform::deleteDosFile(JournalName);
    return false;
}

bool journalAboutToMake(const std::vector<std::string>& made) {
    for (const std::string& name : made) addEntry(name, false);
    return writeJournal();
}

bool journalWritten(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        for (Entry& entry : current.entries) {
            if (strcasecmp(entry.name.c_str(), name.c_str()) == 0) entry.written = platform::dosFileStamp(name.c_str(), entry.stamp);
        }
    }
    return writeJournal();
}

void endJournal() {
    current = Journal{};
    platform::deleteDosFile(JournalName);
    platform::syncCurrentDirectory();
}

bool playBackJournal() {
    FILE* file = platform::openDosFile(JournalName, "rb");
    if (file == nullptr) return true;
    Journal left;
    bool known = std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) <= JournalSizeLimit && std::fseek(file, 0, SEEK_SET) == 0 &&
                 parseJournal(file, left);
    std::fclose(file);
    if (known) {
        for (const Entry& entry : left.entries) {
            // A backup that is not whole was never put in place of COMMIT.DAT's changes.
            if (!entry.backup || !entry.written || !madeByTheLaunch(entry, left)) continue;
            // Kept, with the journal, until COMMIT.DAT is whole again.
            if (putBackFile(BackupName, "commit.dat") != 1) return false;
        }
        for (const Entry& entry : left.entries) {
            if (madeByTheLaunch(entry, left)) platform::deleteDosFile(entry.name.c_str());
        }
    }
    platform::deleteDosFile(JournalName);
    platform::syncCurrentDirectory();
    return true;
}

}  // namespace generate
