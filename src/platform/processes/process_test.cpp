#include "platform/processes/process.h"

#include "platform/files/dos_files.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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
    std::filesystem::permissions(directory.path() / name, std::filesystem::perms::owner_all);
}

TEST(RunProgram, ArgumentsArriveAsTheyAreAndNothingElseRuns) {
    ScratchDirectory directory;
    writeProgram(directory, "duke3d.exe", RecordingScript);
    // Found whatever its case; the exit status 3 does not matter. An empty placeholder is no
    // argument for a native program.
    ASSERT_TRUE(runProgram("DUKE3D.EXE", {"/net", "", "a b;touch HACKED", "$(touch HACKED)", "`touch HACKED`", ""}));
    EXPECT_EQ(directory.read("ARGS.TXT"), "/net\na b;touch HACKED\n$(touch HACKED)\n`touch HACKED`\n");
    EXPECT_EQ(directory.read("WHERE.TXT"), std::filesystem::canonical(directory.path()).string() + "\n");
    EXPECT_FALSE(directory.exists("HACKED"));
}

TEST(RunProgram, WaitsForTheProgramToEnd) {
    ScratchDirectory directory;
    writeProgram(directory, "GRPUNPAK.EXE", "#!/bin/sh\nsleep 0.2\necho done > E1L1.MAP\n");
    ASSERT_TRUE(runProgram("grpunpak.exe", {}));
    EXPECT_EQ(directory.read("E1L1.MAP"), "done\n");
}

TEST(RunProgram, FilesTheCallerHoldsOpenDoNotReachTheProgram) {
    ScratchDirectory directory;
    directory.write("KOR-BOT.SET", "settings");
    // What each descriptor the program got names, one a line: none may be our file.
    writeProgram(directory, "DUKE3D.EXE", "#!/bin/sh\nfor fd in /proc/$$/fd/*; do readlink \"$fd\"; done > FDS.TXT\n");
    FILE* held = openDosFile("kor-bot.set", "rb");
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(runProgram("DUKE3D.EXE", {}));
    std::fclose(held);
    std::string descriptors = directory.read("FDS.TXT");
    EXPECT_NE(descriptors.find("/dev/"), std::string::npos) << descriptors;  // the listing did run
    EXPECT_EQ(descriptors.find("KOR-BOT.SET"), std::string::npos) << descriptors;
}

// In a process of its own, since a Ctrl-C that reached the caller would end it.
TEST(RunProgram, CtrlCAndCtrlBackslashAreForTheProgramWhileTheCallerWaits) {
    ScratchDirectory directory;
    // The program signals its caller, then shows that the signals reach it with their usual
    // effect: a shell of its own that sends itself Ctrl-C ends before it can leave a mark.
    writeProgram(directory, "COMMIT.EXE",
                 "#!/bin/sh\nkill -INT $PPID\nkill -QUIT $PPID\n"
                 "sh -c 'kill -INT $$; echo > SURVIVED'\necho > RAN\n");
    pid_t caller = fork();
    if (caller == 0) {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGQUIT, SIG_DFL);
        bool ran = runProgram("COMMIT.EXE", {});
        struct sigaction interrupt, quit;
        sigaction(SIGINT, nullptr, &interrupt);
        sigaction(SIGQUIT, nullptr, &quit);
        _exit(ran && interrupt.sa_handler == SIG_DFL && quit.sa_handler == SIG_DFL ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(caller, &status, 0), caller);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(directory.exists("RAN"));
    EXPECT_FALSE(directory.exists("SURVIVED"));
}

TEST(RunProgram, ProgramThatCannotStart) {
    ScratchDirectory directory;
    directory.write("COMMIT.EXE", "\x7f" "ELF without the right to run");
    EXPECT_FALSE(runProgram("COMMIT.EXE", {}));
    directory.write("SETUP.EXE", std::string("MZ") + std::string(0x3a, '\0') + std::string("\x40\0\0\0PE\0\0", 8));
    EXPECT_FALSE(runProgram("SETUP.EXE", {}));  // a Windows program
    EXPECT_FALSE(runProgram("MISSING.EXE", {}));
    EXPECT_FALSE(runProgram("../COMMIT.EXE", {}));  // never a path
}

}  // namespace
}  // namespace platform
