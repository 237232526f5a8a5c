#include "generate/commands.h"

#include "generate/control_file.h"
#include "generate/map_file.h"
#include "launch/command_line.h"
#include "launch/launch.h"
#include "platform/console.h"
#include "platform/dosbox.h"
#include "platform/dos_files.h"
#include "platform/writable_directory.h"
#include "screen/area.h"
#include "screen/dialogs.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

#include <cstdio>

namespace generate {

namespace {

using settings::value;

constexpr int EpisodeCount = 4;
constexpr int EpisodeLevelCounts[EpisodeCount] = {8, 11, 11, 11};
constexpr int StandardMapCount = 41;
constexpr int MapNameSize = 32;  // room for any two numbers, to keep the compiler's format check content

// One flag per standard map: extracted for "I want all duke3d maps", to be deleted after the game.
bool AbsentMaps[StandardMapCount];

struct StandardMapNames {
    char names[StandardMapCount][MapNameSize];
};

StandardMapNames makeStandardMapNames() {
    StandardMapNames table{};
    int index = 0;
    for (int episode = 0; episode < EpisodeCount; ++episode) {
        for (int level = 0; level < EpisodeLevelCounts[episode]; ++level) {
            std::snprintf(table.names[index++], MapNameSize, "E%dL%d.MAP", episode + 1, level + 1);
        }
    }
    return table;
}

const StandardMapNames StandardMaps = makeStandardMapNames();

const char* mapFileName() { return settings::slotOf(settings::MapNameSlot); }

bool present(const char* name) { return platform::dosFilePresent(name); }

// Only a short DOS name can be a map: the game in DOSBox could open no other, and the extractor
// is never handed a pattern, a path or a name it would cut. Any other name is a missing map.
bool mapNameUsable() { return platform::isShortDosName(mapFileName()); }

bool mapPresent() { return mapNameUsable() && present(mapFileName()); }

void showFailure(const char* text) { screen::showError(15, 10, 65, 14, text); }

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
        showFailure("Error creating map file KOR-BOT.MAP");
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

void deleteExtractedStandardMaps() {
    for (int i = 0; i < StandardMapCount; ++i) {
        if (AbsentMaps[i]) platform::deleteDosFile(StandardMaps.names[i]);
    }
}

// False when the extractor could not be started (shown).
bool prepareAllStandardMaps(screen::SaveArea& saved) {
    for (int i = 0; i < StandardMapCount; ++i) AbsentMaps[i] = !present(StandardMaps.names[i]);
    if (!runExtractor(saved, "*.MAP")) {
        deleteExtractedStandardMaps();
        return false;
    }
    platform::streamWrite("Preparing maps for KOR-Bot usage...    ");
    for (int n = 0; n < StandardMapCount; ++n) {
        char progress[16];
        std::snprintf(progress, sizeof progress, "\b\b\b\b%3d%%", n * 100 / (StandardMapCount - 1));
        platform::streamWrite(progress);
        platform::flushScreen();  // the rewrite of a map takes a moment: show the figure now
        if (AbsentMaps[n]) patchMap(StandardMaps.names[n]);
    }
    return true;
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
    if (platform::ownFilePresent("kor-bot.dat")) {
        // Left by a run that did not finish: it holds the untouched COMMIT.DAT, and stays until
        // COMMIT.DAT is whole again.
        if (putBackFile("kor-bot.dat", "commit.dat") != 1) {
            restoreScreen(saved);
            showFailure("Error writing COMMIT.DAT");
            return false;
        }
    } else if (!present("commit.dat")) {
        restoreScreen(saved);
        showFailure("Could not find Duke3D-file 'COMMIT.DAT'");
        return false;
    } else if (copyFile("commit.dat", "kor-bot.dat") != 1) {
        // Half a backup would be taken for a whole one by the next launch.
        platform::deleteDosFile("kor-bot.dat");
        restoreScreen(saved);
        showFailure("Could not back up COMMIT.DAT.");
        return false;
    }
    return true;
}

void cleanUpAfterGame() {
    // The backup goes only once COMMIT.DAT is whole again; else the next launch puts it back.
    if (!platform::ownFilePresent("kor-bot.dat") || putBackFile("kor-bot.dat", "commit.dat") == 1) platform::deleteDosFile("kor-bot.dat");
    for (const char* name : {"kor-bot.ini", "KOR-BOT.MAP", "KOR-BOT.CON"}) platform::deleteDosFile(name);
    deleteExtractedStandardMaps();
}

}  // namespace

int16_t saveAndLaunch() {
    for (bool& absent : AbsentMaps) absent = false;
    settings::saveSettings();
    // Else every file the launch makes would fail, each with a message that misleads.
    if (!platform::currentDirectoryWritable()) {
        showFailure("The game directory cannot be written.");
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
    if (dosboxMissing(value(settings::GameType) > 6 ? "COMMIT.EXE" : "DUKE3D.EXE") ||
        ((extractChosen || allMaps) && dosboxMissing("GRPUNPAK.EXE")) || !launch::phoneNumberDialable()) {
        return 0;
    }
    screen::SaveArea saved = screen::saveArea(0, 0, 79, 24);
    Extraction extraction = extractChosen ? extractChosenMap(saved) : Extraction::Skipped;
    if (extraction == Extraction::Failed) return 0;
    if (!prepareMap(saved, extraction == Extraction::Done)) return 0;
    if (allMaps && !prepareAllStandardMaps(saved)) return 0;
    if (!prepareControlFile(saved)) return 0;
    if (value(settings::GameType) > 6 && !prepareCommunicationFiles(saved)) return 0;
    saved = screen::SaveArea{};
    launch::launchGame();
    cleanUpAfterGame();
    return -1;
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
            if (dosboxMissing("GRPUNPAK.EXE")) {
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
