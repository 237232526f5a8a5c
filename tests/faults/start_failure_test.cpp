#include "game_directory.h"

#include "generate/commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

namespace fs = std::filesystem;
using launch::testing::recordedRuns;

const std::string CommitData = "[Commit]\r\nCOMMTYPE = 1\r\nNUMPLAYERS = 2\r\nSOCKETNUMBER = ~\r\n";

// The last two make the program a DOS one: a COM image that only returns, for a `dosbox` that
// ends at once or one that cannot be started at all.
enum class Fault { NoExecuteBit, WindowsProgram, EmptyFile, DosboxEndsAtOnce, DosboxCannotStart };

void spoil(const char* program, Fault fault) {
    switch (fault) {
    case Fault::NoExecuteBit:
        // With no execute bit at all, even root cannot start the file.
        fs::permissions(program, fs::perms(0644));
        break;
    case Fault::WindowsProgram:
        // "MZ" and 0x3a zero bytes fill offsets 0 to 0x3b. The four bytes at 0x3c hold 0x40, the
        // offset of the PE header, and "PE" follows right there. The length 8 is given because the
        // literal contains zero bytes, at which a plain string would end.
        faults::writeFile(program, std::string("MZ") + std::string(0x3a, '\0') + std::string("\x40\0\0\0PE\0\0", 8));
        break;
    case Fault::EmptyFile:
        // The kernel refuses to execute an empty file, but a shell would run it as an empty script
        // and report success.
        faults::writeFile(program, "");
        break;
    case Fault::DosboxEndsAtOnce:
    case Fault::DosboxCannotStart:
        faults::writeFile(program, "\xC3");
        // A script whose interpreter does not exist fails to start although the file is there and
        // executable.
        faults::writeFile("../bin/dosbox", fault == Fault::DosboxEndsAtOnce ? "#!/bin/sh\nexit 0\n" : "#!/no/such/shell\n");
        break;
    }
}

class StartFailure : public faults::GameDirectory {};

TEST_F(StartFailure, IsShownAndTheLaunchCleansUp) {
    struct Case {
        const char* what;
        int16_t (*command)();
        const char* program;
        Fault fault;
        int16_t gameType;
        bool mapOnDisk;     // else the chosen standard map is extracted
        bool allMaps;
        // -1 where the game or the launcher fails, 0 where the extractor does.
        int16_t result;
        std::vector<std::string> left;  // files the failed command leaves beside what was there
    };
    const Case cases[] = {
        {"game without its execute bit", generate::saveAndLaunch, "DUKE3D.EXE", Fault::NoExecuteBit, 6, true, false, -1, {}},
        {"game a Windows program", generate::saveAndLaunch, "DUKE3D.EXE", Fault::WindowsProgram, 6, true, false, -1, {}},
        {"game an empty file", generate::saveAndLaunch, "DUKE3D.EXE", Fault::EmptyFile, 6, false, false, -1, {}},
        {"game in a DOSBox that ends at once", generate::saveAndLaunch, "DUKE3D.EXE", Fault::DosboxEndsAtOnce, 6, true, false, -1, {}},
        {"game for a DOSBox that cannot start", generate::saveAndLaunch, "DUKE3D.EXE", Fault::DosboxCannotStart, 6, true, false, -1, {}},
        {"launcher without its execute bit", generate::saveAndLaunch, "COMMIT.EXE", Fault::NoExecuteBit, 9, true, false, -1, {}},
        {"launcher a Windows program", generate::saveAndLaunch, "COMMIT.EXE", Fault::WindowsProgram, 7, true, false, -1, {}},
        {"extractor for the chosen map", generate::saveAndLaunch, "GRPUNPAK.EXE", Fault::NoExecuteBit, 6, false, false, 0, {}},
        {"extractor for all maps", generate::saveAndLaunch, "GRPUNPAK.EXE", Fault::WindowsProgram, 9, true, true, 0, {"KOR-BOT.MAP"}},
        {"extractor of Generate Map & Con", generate::generateMapAndCon, "GRPUNPAK.EXE", Fault::NoExecuteBit, 6, false, false, 0, {}},
    };
    const fs::path dosbox = outside / "bin";
    fs::create_directory(dosbox);
    faults::writeFile(dosbox / "dosbox", "");
    fs::permissions(dosbox / "dosbox", fs::perms::owner_all);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before wrote, and the record of its runs, so that the checks below
        // see this case alone.
        for (const char* name : {"E1L1.MAP", "KOR-BOT.MAP", "KOR-BOT.CON", "COMMIT.DAT", "DUKE3D.CFG"}) fs::remove(name);
        fs::remove_all(launch::testing::RecordFolder);
        for (const char* program : {"DUKE3D.EXE", "COMMIT.EXE"}) launch::testing::installStandIn(program);
        launch::testing::installStandIn("GRPUNPAK.EXE", "exec '" KORBOT_GRPUNPAK "' \"$@\"");
        if (c.mapOnDisk) faults::writeFile("E1L1.MAP", faults::mapBytes(101));
        // The cases of types 7 and 9 get both files; those of type 6 run without them.
        if (c.gameType > 6) {
            faults::writeFile("DUKE3D.CFG", "[Comm Setup]\r\nPlayerName = \"Someone\"\r\n");
            faults::writeFile("COMMIT.DAT", CommitData);
        }
        settings::value(settings::GameType) = c.gameType;
        settings::value(settings::AllStandardMaps) = c.allMaps ? 1 : 0;
        spoil(c.program, c.fault);
        // Taken after spoiling, so the spoiled program must also come through unchanged.
        auto expected = faults::gameContents();
        // Files in left are compared by presence only: their contents are set to "" here and in
        // after.
        for (const std::string& name : c.left) expected[name] = "";

        // The stand-in DOSBox needs no display, but the program does not know that.
        std::string report = runInChild(
            [&] {
                // The folder goes in front, so that its dosbox is found before one the machine may
                // have.
                return setenv("PATH", (dosbox.string() + ":" + std::getenv("PATH")).c_str(), 1) == 0 &&
                       setenv("SDL_VIDEODRIVER", "dummy", 1) == 0;
            },
            c.command);

        EXPECT_NE(report.find(std::string(c.program) + " could not be started."), std::string::npos) << report;
        // The program is there but will not start, and the message must not confuse the two.
        EXPECT_EQ(report.find("could not be found"), std::string::npos) << report;
        EXPECT_NE(report.find("result " + std::to_string(c.result)), std::string::npos) << report;
        auto after = faults::gameContents();
        for (const std::string& name : c.left) {
            // Checked before the assignment, which would itself create a missing entry and hide
            // its absence.
            EXPECT_TRUE(after.count(name)) << name;
            after[name] = "";
        }
        EXPECT_EQ(after, expected);
        for (const launch::testing::ProgramRun& run : recordedRuns()) {
            // An extractor may have run before the game failed. Where the extractor is the spoiled
            // program, the two checks together allow no run at all.
            EXPECT_NE(run.program, c.program);
            EXPECT_EQ(run.program, "GRPUNPAK.EXE");  // nothing else ran after the failure
        }
    }
}

TEST_F(StartFailure, DosboxWithoutADisplayStartsNothingAndLeavesNothing) {
    struct Case {
        const char* what;
        int16_t (*command)();
        const char* program;  // the DOS one
        int16_t gameType;
        bool mapOnDisk;
        int16_t result;
    };
    const Case cases[] = {
        {"the game", generate::saveAndLaunch, "DUKE3D.EXE", 6, true, -1},
        {"the launcher", generate::saveAndLaunch, "COMMIT.EXE", 9, true, -1},
        {"the extractor of a launch", generate::saveAndLaunch, "GRPUNPAK.EXE", 6, false, 0},
        {"the extractor of Generate Map & Con", generate::generateMapAndCon, "GRPUNPAK.EXE", 6, false, 0},
    };
    const fs::path bin = outside / "bin";
    fs::create_directory(bin);
    // Would leave its mark beside the game directory, were it ever started.
    faults::writeFile(bin / "dosbox", "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n");
    fs::permissions(bin / "dosbox", fs::perms::owner_all);
    // Written once for all cases: each case also checks that the command leaves the directory as
    // it was.
    faults::writeFile("DUKE3D.CFG", "[Comm Setup]\r\nPlayerName = \"Someone\"\r\n");
    faults::writeFile("COMMIT.DAT", CommitData);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The script leaves its mark in its own folder; one from an earlier case would fail this
        // one.
        fs::remove(bin / "started");
        fs::remove("E1L1.MAP");
        fs::remove_all(launch::testing::RecordFolder);
        for (const char* program : {"DUKE3D.EXE", "COMMIT.EXE"}) launch::testing::installStandIn(program);
        launch::testing::installStandIn("GRPUNPAK.EXE", "exec '" KORBOT_GRPUNPAK "' \"$@\"");
        faults::writeFile(c.program, "\xC3");
        if (c.mapOnDisk) faults::writeFile("E1L1.MAP", faults::mapBytes(101));
        settings::value(settings::GameType) = c.gameType;
        settings::value(settings::ConnectType) = 14;
        auto before = faults::gameContents();

        std::string report = runInChild(
            [&] {
                // SDL_VIDEODRIVER goes too, as the test above uses it to do without a display.
                for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(name);
                return setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1) == 0;
            },
            c.command);

        EXPECT_NE(report.find("DOSBox needs a display: DISPLAY is not set."), std::string::npos) << report;
        EXPECT_NE(report.find("result " + std::to_string(c.result)), std::string::npos) << report;
        EXPECT_FALSE(fs::exists(bin / "started"));
        EXPECT_TRUE(recordedRuns().empty());
        EXPECT_EQ(faults::gameContents(), before);
    }
}

}  // namespace
