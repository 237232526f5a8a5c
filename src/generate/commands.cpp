#include "generate/commands.h"

#include "generate/control_file.h"
#include "generate/journal.h"
#include "generate/map_file.h"
#include "generate/standard_maps.h"
#include "launch/command_line.h"
#include "launch/launch.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_content.h"
#include "platform/files/writable_directory.h"
#include "platform/processes/dosbox.h"
#include "platform/signals/launch_guard.h"
#include "platform/terminal/console.h"
#include "screen/area.h"
#include "screen/dialogs.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

#include <cstdio>
#include <string>
#include <vector>

namespace generate {

namespace {

using settings::value;

// One flag per standard map: extracted for "I want all duke3d maps", to be deleted after the game.
bool AbsentMaps[StandardMapCount];

const char* mapFileName() { return settings::slotOf(settings::MapNameSlot); }

bool present(const char* name) { return platform::dosFilePresent(name); }

// Only a short DOS name can be a map: the game in DOSBox could open no other, and the extractor
// is never handed a pattern, a path or a name it would cut. Any other name is a missing map.
bool mapNameUsable() { return platform::isShortDosName(mapFileName()); }

bool mapPresent() { return mapNameUsable() && present(mapFileName()); }

constexpr const char* UnwritableDirectory = "The game directory cannot be written.";
constexpr const char* MapNotCreated = "Error creating map file %s";

bool interrupted() { return platform::launchInterruption() != 0; }

// An interrupted launch ends without a word: the user asked for it.
void showFailure(const char* text) {
    if (!interrupted()) screen::showFailure(text);
}

void showFailure(const char* format, const char* name) {
    char text[80];
    std::snprintf(text, sizeof text, format, name);
    showFailure(text);
}

// A DOS program can only run in DOSBox: without it nothing is prepared for the program.
bool dosboxMissing(const char* program) {
    if (!platform::dosboxMissingFor(program)) return false;
    showFailure("DOSBox is needed to run %s.", program);
    return true;
}

// DOSBox without a display would run the program unseen while the terminal stays blank.
bool displayMissing(const char* program) {
    if (!platform::runsInDosbox(program) || !platform::dosboxDisplayMissing()) return false;
    showFailure("DOSBox needs a display: DISPLAY is not set.");
    return true;
}

void restoreScreen(screen::SaveArea& saved) { screen::restoreArea(0, 0, 79, 24, saved, 1); }

// False when the extractor could not be started; that has been shown over the restored screen.
bool runExtractor(screen::SaveArea& saved, const char* what) {
    platform::setAttribute(screen::AttrPlain);
    platform::clearScreen();
    launch::Command extractor{{"GRPUNPAK.EXE", "DUKE3D.GRP", what}};
    if (launch::runCommand(extractor)) return true;
    restoreScreen(saved);
    launch::showNotStarted(extractor);
    return false;
}

enum class Extraction { Skipped, Done, Failed };

// The chosen standard map from DUKE3D.GRP. A name that is not a short DOS name is never handed
// to the extractor; it is then reported as missing.
Extraction extractChosenMap(screen::SaveArea& saved) {
    if (!mapNameUsable()) return Extraction::Skipped;
    return runExtractor(saved, mapFileName()) ? Extraction::Done : Extraction::Failed;
}

// The checks of the chosen map and the control template, then KOR-BOT.MAP. False after a
// failure, which has been shown over the restored screen.
bool prepareMap(screen::SaveArea& saved, bool deleteExtractedMap) {
    if (!mapPresent()) {
        restoreScreen(saved);
        showFailure("Map file %s could not be found.", mapFileName());
        return false;
    }
    if (!present("KOR-BOT.CTP")) {
        restoreScreen(saved);
        showFailure("Control file KOR-BOT.CTP could not be found.");
        return false;
    }
    int result = prepareMapFile();
    if (deleteExtractedMap) platform::deleteDosFile(mapFileName());
    if (result == -1) {
        restoreScreen(saved);
        showFailure(MapNotCreated, "KOR-BOT.MAP");
        return false;
    }
    if (result == 1) {
        restoreScreen(saved);
        showFailure("Error reading map file %s", mapFileName());
        return false;
    }
    return true;
}

bool prepareControlFile(screen::SaveArea& saved) {
    // The template was checked before the map, so only the output can fail here.
    if (generateControlFile() == -1) {
        restoreScreen(saved);
        showFailure("Error creating control file KOR-BOT.CON");
        return false;
    }
    return true;
}

// False when the levels to be extracted could not be journaled, the extractor could not be
// started, or an extracted level could not be rewritten (shown).
bool prepareAllStandardMaps(screen::SaveArea& saved) {
    std::vector<std::string> absent;
    for (int i = 0; i < StandardMapCount; ++i) {
        AbsentMaps[i] = !present(standardMapName(i));
        if (AbsentMaps[i]) absent.emplace_back(standardMapName(i));
    }
    if (!journalAboutToMake(absent)) {
        for (bool& flag : AbsentMaps) flag = false;
        restoreScreen(saved);
        showFailure(UnwritableDirectory);
        return false;
    }
    if (!runExtractor(saved, "*.MAP")) return false;
    platform::streamWrite("Preparing maps for KOR-Bot usage...    ");
    for (int n = 0; n < StandardMapCount; ++n) {
        char progress[16];
        std::snprintf(progress, sizeof progress, "\b\b\b\b%3d%%", n * 100 / (StandardMapCount - 1));
        platform::streamWrite(progress);
        platform::flushScreen();  // the rewrite of a map takes a moment: show the figure now
        // A level the extractor did not leave is the game's own, unchanged; one it left must be
        // rewritten, or the game would run it without the bots.
        if (AbsentMaps[n] && present(standardMapName(n)) && patchMap(standardMapName(n)) != 0) {
            restoreScreen(saved);
            showFailure(MapNotCreated, standardMapName(n));
            return false;
        }
    }
    return true;
}

bool sameContent(const char* a, const char* b) {
    platform::FileContent first, second;
    return platform::dosFileContent(a, first) && platform::dosFileContent(b, second) && first == second;
}

// The communication files of a modem, serial or network game, and the backup of COMMIT.DAT.
bool prepareCommunicationFiles(screen::SaveArea& saved) {
    if (!present("duke3d.cfg")) {
        restoreScreen(saved);
        showFailure("Could not find the Duke3D-file 'DUKE3D.CFG'");
        return false;
    }
    if (!present("commit.exe")) {
        restoreScreen(saved);
        showFailure("Could not find the Duke3D-file 'COMMIT.EXE'");
        return false;
    }
    if (platform::ownFilePresent(BackupName)) {
        switch (takeStaleBackup()) {
        case StaleBackup::Taken:
            // It holds the untouched COMMIT.DAT, and stays until COMMIT.DAT is whole again.
            if (putBackFile(BackupName, "commit.dat") == 1) return true;
            restoreScreen(saved);
            showFailure(CommitDataNotWritten);
            return false;
        case StaleBackup::Failed:
            restoreScreen(saved);
            showFailure(UnwritableDirectory);
            return false;
        case StaleBackup::Deleted:
            break;
        }
    }
    if (!present("commit.dat")) {
        restoreScreen(saved);
        showFailure("Could not find Duke3D-file 'COMMIT.DAT'");
        return false;
    }
    // COMMIT.DAT is changed only once its backup is on the disk, of COMMIT.DAT's size and
    // checksum, and recorded in the journal.
    const char* failure = nullptr;
    if (copyFile("commit.dat", BackupName) != 1 || !sameContent("commit.dat", BackupName)) {
        failure = "Could not back up COMMIT.DAT.";
    } else if (!journalWritten({BackupName})) {
        failure = UnwritableDirectory;
    }
    if (failure == nullptr) return true;
    platform::deleteDosFile(BackupName);
    restoreScreen(saved);
    showFailure(failure);
    return false;
}

std::string cleanUpAfterGame() {
    // A backup of an earlier run that no journal vouches for is put back, or deleted, by the
    // stale backup rule after every game, as before a modem game.
    if (platform::ownFilePresent(BackupName) && !backupRecorded()) takeStaleBackup();
    std::vector<std::string> deleted{"kor-bot.ini", "KOR-BOT.MAP", "KOR-BOT.CON"};
    for (const std::string& name : namesAbsentBefore()) deleted.push_back(name);
    return undoLaunch(deleted);
}

// The chosen map may stay after a failure, as KOR-BOT.MAP and KOR-BOT.CON do; levels extracted
// for all maps never do, nor the temporary map.
std::string cleanUpAfterFailure() {
    std::vector<std::string> deleted{TemporaryMapName};
    for (int i = 0; i < StandardMapCount; ++i) {
        if (AbsentMaps[i]) deleted.emplace_back(standardMapName(i));
    }
    return undoLaunch(deleted);
}

// What the launch will make, for its journal.
std::vector<std::string> filesToMake(bool extractChosen, bool allMaps, bool multiplayer) {
    std::vector<std::string> made;
    if (extractChosen) made.emplace_back(mapFileName());
    for (const char* name : {TemporaryMapName, "KOR-BOT.MAP", "KOR-BOT.CON"}) made.emplace_back(name);
    if (multiplayer) made.emplace_back("kor-bot.ini");
    for (int i = 0; allMaps && i < StandardMapCount; ++i) {
        if (!present(standardMapName(i))) made.emplace_back(standardMapName(i));
    }
    return made;
}

// KOR-BOT.MAP, KOR-BOT.CON and the rewritten levels, on the disk before the game relies on them.
bool recordGameFiles(screen::SaveArea& saved) {
    std::vector<std::string> written{"KOR-BOT.MAP", "KOR-BOT.CON"};
    for (int i = 0; i < StandardMapCount; ++i) {
        if (AbsentMaps[i] && present(standardMapName(i))) written.emplace_back(standardMapName(i));
    }
    if (journalWritten(written)) return true;
    restoreScreen(saved);
    showFailure(UnwritableDirectory);
    return false;
}

// From the extraction of the chosen map to the game's end. False after a failure, which has
// been shown, or when the launch was interrupted.
bool prepareAndLaunch(screen::SaveArea& saved, bool extractChosen, bool allMaps, bool multiplayer) {
    Extraction extraction = extractChosen ? extractChosenMap(saved) : Extraction::Skipped;
    if (extraction == Extraction::Failed || interrupted() || !prepareMap(saved, extraction == Extraction::Done)) return false;
    if (allMaps && !prepareAllStandardMaps(saved)) return false;
    if (interrupted() || !prepareControlFile(saved) || !recordGameFiles(saved)) return false;
    if (multiplayer && !prepareCommunicationFiles(saved)) return false;
    if (interrupted()) return false;
    saved = screen::SaveArea{};
    launch::launchGame();
    return true;
}

}  // namespace

int16_t saveAndLaunch() {
    for (bool& absent : AbsentMaps) absent = false;
    // The launch goes on with the settings it has; the user learns they are not on the disk.
    if (!settings::saveSettings()) showFailure("Settings could not be saved.");
    // A new journal would forget what the old one has still to undo.
    if (std::string failure = playBackJournal(); !failure.empty()) {
        showFailure(failure.c_str());
        return 0;
    }
    // Else every file the launch makes would fail, each with a message that misleads.
    if (!platform::currentDirectoryWritable()) {
        showFailure(UnwritableDirectory);
        return 0;
    }
    if (!present("DUKE3D.EXE")) {
        showFailure("Program DUKE3D.EXE could not be found.");
        return 0;
    }
    if (!present("DUKE3D.GRP")) {
        showFailure("Group file DUKE3D.GRP could not be found.");
        return 0;
    }
    if (!present("KOR-BOT.GRP")) {
        showFailure("Group file KOR-BOT.GRP could not be found.");
        return 0;
    }
    bool standardMap = value(settings::UserMap) == 0;
    bool allMaps = value(settings::AllStandardMaps) != 0;
    if ((standardMap || allMaps) && !present("GRPUNPAK.EXE")) {
        showFailure("Program GRPUNPAK.EXE could not be found.");
        return 0;
    }
    bool extractChosen = standardMap && !present(mapFileName());
    bool multiplayer = value(settings::GameType) > 6;
    const char* game = multiplayer ? "COMMIT.EXE" : "DUKE3D.EXE";
    bool extracting = extractChosen || allMaps;
    if (dosboxMissing(game) || (extracting && dosboxMissing("GRPUNPAK.EXE")) || !launch::phoneNumberDialable()) return 0;
    // No menu gives DOSBox a display: the launch ends as when the game could not be started,
    // and as when the extractor could not, the menu stays.
    if (displayMissing(game)) return -1;
    if (extracting && displayMissing("GRPUNPAK.EXE")) return 0;
    screen::SaveArea saved = screen::saveArea(0, 0, 79, 24);
    // From the journal on, a signal only asks the launch to stop: it cleans up, then ends.
    platform::guardLaunch();
    bool launched = false;
    if (!beginJournal(filesToMake(extractChosen, allMaps, multiplayer))) {
        showFailure(UnwritableDirectory);
    } else {
        launched = prepareAndLaunch(saved, extractChosen, allMaps, multiplayer);
        // What could not be undone stays, with the journal, for the next start.
        std::string failure = launched || interrupted() ? cleanUpAfterGame() : cleanUpAfterFailure();
        if (!failure.empty()) showFailure(failure.c_str());
    }
    if (int signal = platform::releaseLaunch()) platform::endBySignal(signal);
    return launched ? -1 : 0;
}

int16_t generateMapAndCon() {
    if (!present("DUKE3D.GRP")) {
        showFailure("Group file DUKE3D.GRP could not be found.");
        return 0;
    }
    screen::SaveArea saved = screen::saveArea(0, 0, 79, 24);
    bool extracted = false;
    if (value(settings::UserMap) == 0) {
        if (!present("GRPUNPAK.EXE")) {
            showFailure("Program GRPUNPAK.EXE could not be found.");
            restoreScreen(saved);
            return 0;
        }
        if (!present(mapFileName())) {
            if (dosboxMissing("GRPUNPAK.EXE") || displayMissing("GRPUNPAK.EXE")) {
                restoreScreen(saved);
                return 0;
            }
            Extraction extraction = extractChosenMap(saved);
            if (extraction == Extraction::Failed) return 0;
            extracted = extraction == Extraction::Done;
        }
    }
    // After a failure an extracted map stays on disk.
    if (!prepareMap(saved, false) || !prepareControlFile(saved)) return 0;
    restoreScreen(saved);
    if (extracted) platform::deleteDosFile(mapFileName());
    screen::showNotice(15, 10, 65, 14, "MAP & CON are generated!");
    return 0;
}

}  // namespace generate
