/*
 * Runs small shell scripts through runProgram in a scratch directory and looks at the files they
 * leave there. The scripts stand in for DOS programs, so arguments, working directory, waiting and
 * failed starts can be checked without any of them.
 */
#include "platform/process.h"

#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace platform {
namespace {

using testing_support::ScratchDirectory;

// A stand-in program that records its arguments, one a line, and its working directory.
constexpr char RecordingScript[] =
    "#!/bin/sh\n"
    "pwd > WHERE.TXT\n"
    "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > ARGS.TXT\n"
    "exit 3\n";

void writeProgram(const ScratchDirectory& directory, const std::string& name, const std::string& script) {
    directory.write(name, script);
    // Without the execute bit execv would refuse the script.
    std::filesystem::permissions(directory.path() / name, std::filesystem::perms::owner_all);
}

TEST(RunProgram, ArgumentsArriveAsTheyAreAndNothingElseRuns) {
    ScratchDirectory directory;
    writeProgram(directory, "duke3d.exe", RecordingScript);
    // Found whatever its case; the exit status 3 does not matter.
    ASSERT_TRUE(runProgram("DUKE3D.EXE", {"/net", "a b;touch HACKED", "$(touch HACKED)", "`touch HACKED`", ""}));
    // The last, empty line is the empty argument: it must arrive as a word of its own.
    EXPECT_EQ(directory.read("ARGS.TXT"), "/net\na b;touch HACKED\n$(touch HACKED)\n`touch HACKED`\n\n");
    EXPECT_EQ(directory.read("WHERE.TXT"), std::filesystem::canonical(directory.path()).string() + "\n");
    EXPECT_FALSE(directory.exists("HACKED"));
}

TEST(RunProgram, WaitsForTheProgramToEnd) {
    ScratchDirectory directory;
    // The script writes its file only after a pause, so a runProgram that did not wait would find
    // no E1L1.MAP.
    writeProgram(directory, "GRPUNPAK.EXE", "#!/bin/sh\nsleep 0.2\necho done > E1L1.MAP\n");
    ASSERT_TRUE(runProgram("grpunpak.exe", {}));
    EXPECT_EQ(directory.read("E1L1.MAP"), "done\n");
}

TEST(RunProgram, ProgramThatCannotStart) {
    ScratchDirectory directory;
    // This file is found but lacks the execute bit, so exec itself fails and the errno comes back
    // through the pipe.
    directory.write("COMMIT.EXE", "not executable");
    EXPECT_FALSE(runProgram("COMMIT.EXE", {}));
    EXPECT_FALSE(runProgram("MISSING.EXE", {}));
    EXPECT_FALSE(runProgram("../COMMIT.EXE", {}));  // never a path
}

}  // namespace
}  // namespace platform
