/*
 * Tests how DOS programs are started through DOSBox, where its log and the user's configuration
 * are found, and how private folders are made and cleared away. The RealDosbox tests run the
 * installed DOSBox on a small COM image that records its command tail and environment in the game
 * folder, and compare those records; without DOSBox they are skipped. The other tests work on
 * scratch folders and need no DOSBox. A ScratchDirectory becomes the current directory, where
 * programs are looked up, so the one created last is the game folder. That directory and the
 * environment belong to the whole process, so these tests cannot share it in parallel threads.
 */
#include "platform/processes/dosbox.h"
#include "platform/processes/dosbox_folder.h"
#include "platform/processes/dosbox_log.h"
#include "platform/processes/process.h"

#include "fixtures/com_image/com_image.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fixtures::TailRecorder;
using testing_support::ScratchDirectory;

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            // A variable that was not set before is removed again, not left behind as an empty
            // one.
            unsetenv(name_);
        }
    }
    // A copy would put the old value back a second time, perhaps over a newer one.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name has to outlive this object; the string literals used
    // here do.
    const char* name_;
    std::optional<std::string> old_;
};

// Names are relative to `directory` and include what lies in subfolders, so comparing the whole
// set also catches a file nobody expected.
std::set<std::string> namesIn(const fs::path& directory) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
        names.insert(fs::relative(entry.path(), directory).string());
    }
    return names;
}

// The command tail as DOS stores it: a length byte, the text and a carriage return. The length
// leaves out the carriage return: " %PATH% 50%" is recorded as 11, its eleven characters, then \r.
std::string tailRecord(const std::string& tail) {
    return static_cast<char>(tail.size()) + tail + '\r';
}

// The empty third argument adds only its separating blank, which is why two blanks stand before
// /q2 in LocalTail.
const std::vector<std::string> LocalArguments = {"-map", "KOR-BOT.MAP", "", "/q2", "/c1", "/s1", "/xKOR-BOT.CON", "/gKOR-BOT.GRP"};
const char* const LocalTail = " -map KOR-BOT.MAP  /q2 /c1 /s1 /xKOR-BOT.CON /gKOR-BOT.GRP";

// DOSBox for real, without a display or sound card, with a HOME and a TMPDIR of its own, and
// behind a timeout: a `dosbox` first on PATH that hands over to the real one.
class RealDosbox : public ::testing::Test {
protected:
    void SetUp() override {
        // Looked up before PATH changes below; afterwards the search would find the wrapper, which
        // would then start itself.
        dosbox_ = platform::findDosbox();
        if (dosbox_.empty()) GTEST_SKIP() << "dosbox is not installed";
        fs::create_directories(work_.path() / "home");
        fs::create_directories(work_.path() / "tmp");
        fs::create_directories(work_.path() / "bin");
        // After 60 seconds timeout asks DOSBox to end, and 5 seconds later it kills it, so a
        // hanging run fails instead of blocking the tests. The path is absolute because the tests
        // change the current directory.
        work_.write("bin/dosbox", "#!/bin/sh\nexec timeout -k 5 60 \"" + fs::absolute(dosbox_).string() + "\" \"$@\"\n");
        fs::permissions(work_.path() / "bin/dosbox", fs::perms::owner_all);
        // The old PATH stays behind the wrapper's folder, since the wrapper itself needs to find
        // timeout there.
        path_.emplace("PATH", (work_.path() / "bin").string() + ":" + std::getenv("PATH"));
        home_.emplace("HOME", home().string());
        tmp_.emplace("TMPDIR", (work_.path() / "tmp").string());
        // This folder is deliberately not created here: opening the log has to make it.
        state_.emplace("XDG_STATE_HOME", (work_.path() / "state").string());
        video_.emplace("SDL_VIDEODRIVER", "dummy");
        audio_.emplace("SDL_AUDIODRIVER", "dummy");
    }

    fs::path home() const { return work_.path() / "home"; }

    // The game directories of the tests live in TMPDIR too; only the private ones must go.
    void expectNothingLeftBehind() const {
        // rfind with position 0 matches only at the start of the name, so it yields 0 exactly for
        // names with the private prefix.
        for (const fs::directory_entry& entry : fs::directory_iterator(work_.path() / "tmp")) {
            EXPECT_NE(entry.path().filename().string().rfind("korbot-dosbox-", 0), 0u) << entry.path();
        }
    }

    std::string dosbox_;
    ScratchDirectory work_;
    // Optional because the values are known only in SetUp; they stay empty when the test is
    // skipped. Declared after work_, they are destroyed first, so the old environment is back
    // before the folder goes.
    std::optional<ScopedVariable> path_, home_, tmp_, state_, video_, audio_;
};

TEST_F(RealDosbox, LocalGameGetsExactlyItsCommandTail) {
    ScratchDirectory game;
    // A COM image under an .EXE name: DOS goes by the MZ signature, not by the name.
    game.write("duke3d.exe", TailRecorder::image());

    // Through the program's own way of starting outside programs, which picks DOSBox by the file.
    ASSERT_TRUE(platform::runProgram("DUKE3D.EXE", LocalArguments));

    EXPECT_EQ(game.read(TailRecorder::TailName), tailRecord(LocalTail));
    // No Gravis card without user settings; UserSettingsHoldButTheirAutoexecDoesNotRun checks the
    // opposite case.
    EXPECT_EQ(game.read(TailRecorder::EnvironmentName).find("ULTRASND="), std::string::npos);
    EXPECT_EQ(namesIn(game.path()), (std::set<std::string>{"duke3d.exe", "TAIL.TXT", "ENV.TXT"}));
    // A first run of DOSBox must not leave a configuration of its own in the user's home.
    EXPECT_TRUE(fs::is_empty(home()));
    expectNothingLeftBehind();
    // What DOSBox said went to its log, which the next run replaces.
    std::string log = work_.read("state/korbot-setup/dosbox.log");
    EXPECT_NE(log.find("DOSBox"), std::string::npos) << log;
    work_.write("state/korbot-setup/dosbox.log", "an old run's log\n");
    ASSERT_TRUE(platform::runProgram("DUKE3D.EXE", LocalArguments));
    EXPECT_EQ(work_.read("state/korbot-setup/dosbox.log").find("an old run"), std::string::npos);
}

TEST_F(RealDosbox, EveryGameTypeLaunches) {
    struct Launch {
        const char* program;
        std::vector<std::string> arguments;
        const char* tail;
    };
    // Each argument brings one blank before it, an empty one nothing more. Two empty ones before
    // /gKOR-BOT.GRP therefore give three blanks in a row, as in the last case.
    const Launch launches[] = {
        {"DUKE3D.EXE", {"-map", "KOR-BOT.MAP", "/a", "/q4", "/c1", "/s3", "/xKOR-BOT.CON", "/gKOR-BOT.GRP"},
         " -map KOR-BOT.MAP /a /q4 /c1 /s3 /xKOR-BOT.CON /gKOR-BOT.GRP"},
        {"COMMIT.EXE", {"-SETUPFILE", "KOR-BOT.INI", "-MAP", "KOR-BOT.MAP", "/s2", "/xKOR-BOT.CON", "/gKOR-BOT.GRP"},
         " -SETUPFILE KOR-BOT.INI -MAP KOR-BOT.MAP /s2 /xKOR-BOT.CON /gKOR-BOT.GRP"},
        {"COMMIT.EXE", {"-SETUPFILE", "KOR-BOT.INI", "-MAP", "KOR-BOT.MAP", "/s1", "/xKOR-BOT.CON", "", "/f4", "/gKOR-BOT.GRP"},
         " -SETUPFILE KOR-BOT.INI -MAP KOR-BOT.MAP /s1 /xKOR-BOT.CON  /f4 /gKOR-BOT.GRP"},
        {"COMMIT.EXE", {"-SETUPFILE", "KOR-BOT.INI", "-MAP", "KOR-BOT.MAP", "/s1", "/xKOR-BOT.CON", "", "", "/gKOR-BOT.GRP"},
         " -SETUPFILE KOR-BOT.INI -MAP KOR-BOT.MAP /s1 /xKOR-BOT.CON   /gKOR-BOT.GRP"},
    };
    for (const Launch& launch : launches) {
        // A fresh folder for each launch, so that a TAIL.TXT from the one before cannot pass for
        // this one's.
        ScratchDirectory game;
        game.write(launch.program, TailRecorder::image());
        EXPECT_TRUE(platform::runDosProgram(launch.program, launch.arguments)) << launch.tail;
        EXPECT_EQ(game.read(TailRecorder::TailName), tailRecord(launch.tail));
    }
}

// The directory reaches DOSBox only as the link in the private directory.
TEST_F(RealDosbox, AnyDirectoryPathAndPercentSignsPass) {
    // Quotes, a percent sign, a redirection sign, a tab, a control character and a newline are all
    // legal in a Linux folder name but would upset a DOS command line or a configuration file.
    const std::string name = "Duke \"100%\" >game\t\x01\n";
    fs::path odd = work_.path() / name;
    fs::create_directory(odd);
    std::filesystem::current_path(odd);
    work_.write(name + "/DUKE3D.EXE", TailRecorder::image());

    bool ran = platform::runDosProgram("DUKE3D.EXE", {"%PATH%", "50%"});
    // Done before the assertions, because a failed ASSERT returns at once and would leave the
    // process in the odd folder.
    std::filesystem::current_path(work_.path());

    ASSERT_TRUE(ran);
    // A batch file would replace %PATH% by the variable's value; the program has to see the text
    // itself.
    EXPECT_EQ(work_.read(name + "/TAIL.TXT"), tailRecord(" %PATH% 50%"));
    expectNothingLeftBehind();
}

TEST_F(RealDosbox, UserSettingsHoldButTheirAutoexecDoesNotRun) {
    const std::string userConfiguration =
        "[gus]\ngus=true\n"
        "[autoexec]\nset FROMUSER=ran\n";
    fs::create_directory(home() / ".dosbox");
    work_.write("home/.dosbox/dosbox-0.74-3.conf", userConfiguration);
    ScratchDirectory game;
    game.write("DUKE3D.EXE", TailRecorder::image());

    ASSERT_TRUE(platform::runDosProgram("DUKE3D.EXE", LocalArguments));

    // The Gravis card of the user's settings announces itself in the DOS environment, and
    // their autoexec would have left its variable there.
    std::string environment = game.read(TailRecorder::EnvironmentName);
    // This also proves that the user's file was read at all; without it the FROMUSER check would
    // pass for a file that was ignored.
    EXPECT_NE(environment.find("ULTRASND="), std::string::npos);
    EXPECT_EQ(environment.find("FROMUSER="), std::string::npos);
    EXPECT_EQ(namesIn(home()), (std::set<std::string>{".dosbox", ".dosbox/dosbox-0.74-3.conf"}));
    EXPECT_EQ(work_.read("home/.dosbox/dosbox-0.74-3.conf"), userConfiguration);
    expectNothingLeftBehind();
}

TEST_F(RealDosbox, MissingProgramDidNotRun) {
    ScratchDirectory game;
    EXPECT_FALSE(platform::runDosProgram("DUKE3D.EXE", LocalArguments));
    EXPECT_TRUE(fs::is_empty(game.path()));
    expectNothingLeftBehind();
}

TEST(Dosbox, MissingFromPathIsToldAndNothingRuns) {
    ScratchDirectory game;
    // With an empty folder as the whole PATH, no DOSBox is found even on a machine that has one.
    fs::create_directory(game.path() / "empty");
    ScopedVariable path("PATH", (game.path() / "empty").string());
    game.write("DUKE3D.EXE", TailRecorder::image());

    // A script is a native program and needs no DOSBox, so it is not reported; neither is
    // GRPUNPAK.EXE, which does not exist here.
    game.write("COMMIT.EXE", "#!/bin/sh\n");

    EXPECT_FALSE(platform::dosboxAvailable());
    EXPECT_TRUE(platform::dosboxMissingFor("duke3d.exe"));
    EXPECT_FALSE(platform::dosboxMissingFor("COMMIT.EXE"));
    EXPECT_FALSE(platform::dosboxMissingFor("GRPUNPAK.EXE"));
    EXPECT_FALSE(platform::runDosProgram("DUKE3D.EXE", LocalArguments));
    EXPECT_FALSE(game.exists("TAIL.TXT"));
}

TEST_F(RealDosbox, FoundOnPathIsNotMissing) {
    ScratchDirectory game;
    game.write("DUKE3D.EXE", TailRecorder::image());
    EXPECT_TRUE(platform::dosboxAvailable());
    EXPECT_FALSE(platform::dosboxMissingFor("DUKE3D.EXE"));
}

TEST(Dosbox, RefusedLineStartsNothing) {
    ScratchDirectory game;
    game.write("DUKE3D.EXE", TailRecorder::image());
    // DOS would take the first argument as a redirection and create KOR-BOT.SET. The second is 130
    // characters long, more than a DOS command tail can hold.
    EXPECT_FALSE(platform::runDosProgram("DUKE3D.EXE", {">KOR-BOT.SET"}));
    EXPECT_FALSE(platform::runDosProgram("DUKE3D.EXE", {std::string(130, 'x')}));
    EXPECT_FALSE(game.exists("TAIL.TXT"));
    EXPECT_FALSE(game.exists("KOR-BOT.SET"));
}

TEST(DosboxLog, LivesInTheStateFolderOfTheXdgRules) {
    struct Case {
        const char* stateHome;
        const char* home;
        const char* path;
    };
    // An empty or relative XDG_STATE_HOME falls back to HOME. When HOME is relative or unset too,
    // there is no path, not one below the current directory.
    for (const Case& c : {Case{"/s", "/h", "/s/korbot-setup/dosbox.log"}, Case{"", "/h", "/h/.local/state/korbot-setup/dosbox.log"},
                          Case{nullptr, "/h", "/h/.local/state/korbot-setup/dosbox.log"},
                          Case{"state", "/h", "/h/.local/state/korbot-setup/dosbox.log"},  // relative: ignored
                          Case{nullptr, "home", ""}, Case{nullptr, nullptr, ""}}) {
        EXPECT_EQ(platform::dosboxLogPath(c.stateHome, c.home), c.path) << (c.stateHome ? c.stateHome : "(unset)");
    }
}

TEST(Dosbox, UserConfigurationIsTheOneChangedLast) {
    ScratchDirectory home;
    EXPECT_EQ(platform::userDosboxConfiguration(home.path().c_str()), "");
    fs::create_directory(home.path() / ".dosbox");
    home.write(".dosbox/dosbox-0.74.conf", "[cpu]\n");
    home.write(".dosbox/dosbox-0.74-3.conf", "[cpu]\n");
    // This file and the folder below are made after the expected configuration, so either could
    // win on time alone if its name or its type were not checked.
    home.write(".dosbox/mapper-0.74.map", "");
    fs::create_directory(home.path() / ".dosbox/dosbox-old.conf");
    // Set back a full day, since files written moments apart can carry the same time.
    fs::last_write_time(home.path() / ".dosbox/dosbox-0.74.conf", fs::file_time_type::clock::now() - std::chrono::hours(24));

    EXPECT_EQ(platform::userDosboxConfiguration(home.path().c_str()), (home.path() / ".dosbox/dosbox-0.74-3.conf").string());
    EXPECT_EQ(platform::userDosboxConfiguration(""), "");
    EXPECT_EQ(platform::userDosboxConfiguration(nullptr), "");
}

// The private folders a killed program left go at the next start; a running copy's stay, and
// so does whatever else lies in the temporary directory.
TEST(DosboxFolder, FoldersOfProcessesThatNoLongerRunAreRemoved) {
    ScratchDirectory tmp;
    ScopedVariable variable("TMPDIR", tmp.path().string());
    pid_t ended = fork();
    // _exit skips the destructors and exit handlers the child shares with the test, which could
    // remove the scratch folder.
    if (ended == 0) _exit(0);
    // Waiting also frees the process number. An ended child that nobody waited for still answers
    // kill(pid, 0), so its folder would count as a running copy's.
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    // Six characters follow the last dash, as in a name from mkdtemp; with another length the
    // folder would not count as ours.
    const std::string dead = "korbot-dosbox-" + std::to_string(ended) + "-a1B2c3";

    // Its maker is this test process, which still runs, so the cleanup has to leave it alone.
    const std::string ours = platform::makePrivateDirectory();
    ASSERT_EQ(fs::path(ours).parent_path(), tmp.path());
    EXPECT_EQ(fs::path(ours).filename().string().rfind("korbot-dosbox-" + std::to_string(getpid()) + "-", 0), 0u) << ours;
    struct stat status {};
    ASSERT_EQ(stat(ours.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    fs::create_directories(tmp.path() / dead / "D");
    tmp.write(dead + "/korbot.conf", "[autoexec]\n");
    tmp.write(dead + "/STATUS.TXT", "ran\n");
    fs::create_directory(tmp.path() / "GAME");
    tmp.write("GAME/COMMIT.DAT", "the user's");
    fs::create_directory_symlink(tmp.path() / "GAME", tmp.path() / dead / "GAME");
    // Near misses: a letter before the number, no number at all, and a different prefix.
    const std::vector<std::string> kept = {
        "korbot-dosbox-x" + std::to_string(ended) + "-a1B2c3", "korbot-dosbox-a1B2c3", "other-" + std::to_string(ended) + "-a1B2c3"};
    for (const std::string& name : kept) fs::create_directory(tmp.path() / name);
    // The name fits and its process has ended, so only the check for a real folder saves this
    // file.
    tmp.write("korbot-dosbox-" + std::to_string(ended) + "-zzzzzz", "a file, not a folder");

    platform::removeDeadPrivateDirectories();
    EXPECT_FALSE(fs::exists(tmp.path() / dead));
    EXPECT_TRUE(fs::exists(ours));
    EXPECT_EQ(tmp.read("GAME/COMMIT.DAT"), "the user's");  // the link was not followed
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(tmp.path() / name)) << name;
    EXPECT_TRUE(tmp.exists("korbot-dosbox-" + std::to_string(ended) + "-zzzzzz"));
    // Removes an empty folder only, which this one still is.
    fs::remove(ours);
}

}  // namespace
