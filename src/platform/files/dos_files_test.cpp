/*
 * Runs the DOS file functions against real entries in a scratch directory and compares what is
 * then on disk. The functions resolve names in the current directory, so a test first sets up a
 * directory, then asks for names in a letter case that often differs from the one on disk. The
 * GameFolder tests work one level down, in GAME, so that anything changed in the folder above
 * shows up as a write that left the game directory. Many tests end by counting directory entries,
 * which catches a temporary left behind.
 */
#include "platform/files/dos_files.h"

#include "platform/signals/temporaries.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

using testing_support::ScratchDirectory;

// Reads up to the end or an error and leaves the stream open for the caller to close. The
// character is held in an int, so that a 0xFF byte is not taken for EOF.
std::string readAll(FILE* file) {
    std::string bytes;
    for (int c; (c = std::fgetc(file)) != EOF;) bytes += static_cast<char>(c);
    return bytes;
}

TEST(DosFiles, ExistingFileIsFoundWhateverItsCase) {
    ScratchDirectory directory;
    directory.write("COMMIT.DAT", "[Setup]\n");
    EXPECT_EQ(dosPath("commit.dat"), "COMMIT.DAT");
    FILE* file = openDosFile("commit.dat", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(readAll(file), "[Setup]\n");
    std::fclose(file);
    EXPECT_TRUE(dosFilePresent("Commit.Dat"));
}

TEST(DosFiles, NewFileIsCreatedInCapitals) {
    ScratchDirectory directory;
    FILE* file = openDosFile("kor-bot.ini", "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(directory.exists("KOR-BOT.INI"));
    EXPECT_FALSE(directory.exists("kor-bot.ini"));
}

TEST(DosFiles, NamesWithPathsAreRefused) {
    ScratchDirectory directory;
    // The folder and the file in it really exist, so "a/b" can only be refused for its form, not
    // because nothing is there.
    std::filesystem::create_directory(directory.path() / "a");
    directory.write("a/b", "inside");
    for (const char* name : {"a/b", "a\\b", "/etc/passwd", "..", ".", ""}) {
        EXPECT_FALSE(isDosName(name)) << name;
        EXPECT_EQ(dosPath(name), "") << name;
        EXPECT_EQ(openDosFile(name, "rb"), nullptr) << name;
        EXPECT_FALSE(dosFilePresent(name)) << name;
        EXPECT_FALSE(deleteDosFile(name)) << name;
        EXPECT_FALSE(replaceDosFile(name, "x", 1)) << name;
    }
    EXPECT_FALSE(renameDosFile("a/b", "C"));
    EXPECT_TRUE(directory.exists("a/b"));
}

TEST(DosFiles, PresentMeansReadable) {
    ScratchDirectory directory;
    directory.write("DUKE3D.GRP", "group");
    std::filesystem::create_directory(directory.path() / "KOR-BOT.GRP");
    EXPECT_TRUE(dosFilePresent("duke3d.grp"));
    EXPECT_FALSE(dosFilePresent("KOR-BOT.GRP"));  // a directory
    EXPECT_FALSE(dosFilePresent("DUKE3D.EXE"));
    if (geteuid() != 0) {  // root reads every file
        std::filesystem::permissions(directory.path() / "DUKE3D.GRP", std::filesystem::perms::none);
        EXPECT_FALSE(dosFilePresent("DUKE3D.GRP"));
    }
}

TEST(DosFiles, DeleteRenameAndReplace) {
    ScratchDirectory directory;
    EXPECT_TRUE(deleteDosFile("KOR-BOT.MAP"));  // missing is no error
    directory.write("commit.dat", "old");
    // The source is found as commit.dat although asked for in capitals; the target does not exist
    // yet, so it is made as KOR-BOT.DAT.
    ASSERT_TRUE(renameDosFile("COMMIT.DAT", "kor-bot.dat"));
    EXPECT_EQ(directory.read("KOR-BOT.DAT"), "old");
    EXPECT_FALSE(directory.exists("commit.dat"));
    ASSERT_TRUE(replaceDosFile("Kor-Bot.Dat", "new", 3));
    EXPECT_EQ(directory.read("KOR-BOT.DAT"), "new");
    ASSERT_TRUE(deleteDosFile("kor-bot.dat"));
    EXPECT_FALSE(directory.exists("KOR-BOT.DAT"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()), {}), 0);  // no temporary left
}

TEST(DosFiles, TextLinesAsDosReadsAndWritesThem) {
    ScratchDirectory directory;
    // The literal is split after \x1A because a hex escape takes in every hex digit that follows,
    // and the "a" of "after" is one.
    directory.write("DUKE3D.CFG", std::string("one\r\ntwo\nlong line\r\n\x1A" "after the end\r\n"));
    FILE* file = openDosFile("DUKE3D.CFG", "rb");
    ASSERT_NE(file, nullptr);
    // Room for five characters and the terminating null. The ten characters of "long line\n"
    // therefore come in two pieces of five, "long " and "line\n", while "one\r\n" shrinks to four
    // and fits at once.
    char line[6];
    EXPECT_STREQ(readTextLine(line, sizeof line, file), "one\n");
    EXPECT_STREQ(readTextLine(line, sizeof line, file), "two\n");
    EXPECT_STREQ(readTextLine(line, sizeof line, file), "long ");  // cut at the limit, like fgets
    EXPECT_STREQ(readTextLine(line, sizeof line, file), "line\n");
    EXPECT_EQ(readTextLine(line, sizeof line, file), nullptr);  // Ctrl-Z ends the text
    // Asking again must not carry on with the text behind the Ctrl-Z byte.
    EXPECT_EQ(readTextLine(line, sizeof line, file), nullptr);
    std::fclose(file);

    file = openDosFile("kor-bot.ini", "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(writeText("[Setup]\nName = x\n", file));
    std::fclose(file);
    EXPECT_EQ(directory.read("KOR-BOT.INI"), "[Setup]\r\nName = x\r\n");
}

TEST(DosFiles, MapSearchOffersShortNamesOfRegularFilesSorted) {
    ScratchDirectory directory;
    // Besides good names the list holds a name without a dot, one with nothing before the dot,
    // bases of 15 and 9 characters, a second extension, and bytes or signs that a short name may
    // not have.
    for (const char* name : {"test.map", "E1L1.MAP", "Zed.Map", "notes.txt", "map", ".map", "abcdefghijklmno.map",
                             "ABCDEFGH.MAP", "ABCDEFGHI.MAP", "E1L1.MAP.BAK", "\xc3\x9c" "BER.MAP", "A B.MAP", "*.MAP",
                             "x.map", "X.MAP", "b.map", "B.map"}) {
        directory.write(name, "x");
    }
    std::filesystem::create_directory(directory.path() / "OLD.MAP");
    // Both are links, and what they lead to decides: the device is left out, the regular file is
    // offered under the link's own name.
    std::filesystem::create_symlink("/dev/zero", directory.path() / "ZERO.MAP");
    std::filesystem::create_symlink("test.map", directory.path() / "LINKED.MAP");
    // Of x.map and X.MAP the capitals are the file, of b.map and B.map the first in byte order.
    std::vector<std::string> expected = {"ABCDEFGH.MAP", "B.map", "E1L1.MAP", "LINKED.MAP", "X.MAP", "Zed.Map", "test.map"};
    // Sorting goes by byte value, so capitals come before small letters: Zed.Map (Z is 0x5A)
    // stands ahead of test.map (t is 0x74).
    EXPECT_EQ(findDosFiles("MAP"), expected);
}

TEST(DosFiles, ShortNamesAreTheOnesDosCanOpen) {
    // The two names made of signs have eight characters before any dot and together hold all
    // sixteen signs that are allowed; "abcdefgh.abc" is the longest form, 8 and 3.
    for (const char* name : {"A", "E1L1.MAP", "abcdefgh.abc", "!#$%&'()", "-@^_`{}~.M", "x.y", "12345678"}) {
        EXPECT_TRUE(isShortDosName(name)) << name;
    }
    // Each name breaks a rule: nothing before the dot, nine characters, a four-letter extension, a
    // dot with nothing after it, two dots, or a character outside the set.
    for (const char* name : {"", ".MAP", "ABCDEFGHI.MAP", "A.MAPS", "A.", "A.B.C", "A B.MAP", "*.MAP", "E?L1.MAP",
                             "\xc3\x9c" "BER.MAP", "../E1L1.MAP", "A;B.MAP", "A\"B.MAP", "A+B.MAP", "A,B", "A[1].MAP"}) {
        EXPECT_FALSE(isShortDosName(name)) << name;
    }
}

// One DOS name in several letter cases: every operation takes the same file.
TEST(DosFiles, OneNameIsOneFile) {
    struct Case {
        std::vector<std::string> spellings;
        std::string file;
    };
    // The first case has a spelling in capitals, which wins. The second has none, so byte order
    // decides: "Commit.dat" starts with C (0x43), the other two with c (0x63).
    for (const Case& c : {Case{{"commit.dat", "COMMIT.DAT", "Commit.Dat"}, "COMMIT.DAT"},
                          Case{{"commit.dat", "Commit.dat", "cOMMIT.DAT"}, "Commit.dat"}}) {
        ScratchDirectory directory;
        // Each file holds its own spelling as content, so reading one tells which of them was
        // opened.
        for (const std::string& spelling : c.spellings) directory.write(spelling, spelling);
        for (const char* asked : {"commit.dat", "COMMIT.DAT", "Commit.Dat"}) {
            EXPECT_EQ(dosPath(asked), c.file) << asked;
            FILE* file = openDosFile(asked, "rb");
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(readAll(file), c.file);
            std::fclose(file);
        }
        ASSERT_TRUE(replaceDosFile("commit.dat", "new", 3));
        EXPECT_EQ(directory.read(c.file), "new");
        // Only the chosen spelling goes. From here on the same name would lead to one of the
        // remaining files, which is why the checks below use exact paths.
        ASSERT_TRUE(deleteDosFile("Commit.Dat"));
        EXPECT_FALSE(std::filesystem::exists(directory.path() / c.file));
        for (const std::string& spelling : c.spellings) {
            if (spelling != c.file) {
                EXPECT_EQ(directory.read(spelling), spelling);  // the others are untouched
            }
        }
    }
}

// A game directory inside a folder that stands for everything outside it.
class GameFolder : public ::testing::Test {
protected:
    // DOS names cannot hold a path, so the process has to stand in GAME for them to mean files
    // there.
    void SetUp() override {
        std::filesystem::create_directory(game);
        std::filesystem::current_path(game);
    }
    // Follows links, as fopen does. The marker for a missing file makes a comparison fail with a
    // readable text instead of stopping the test.
    static std::string readPath(const std::filesystem::path& path) {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) return "(missing)";
        std::string bytes = readAll(file);
        std::fclose(file);
        return bytes;
    }
    // Returns nothing because a fatal assertion may only be used in a void function; a failure
    // leaves this helper, not the test that called it.
    static void writePath(const std::filesystem::path& path, const std::string& bytes) {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    // Looks at the entry itself, so a link to nothing still counts as a link.
    static bool isLink(const std::filesystem::path& path) { return std::filesystem::is_symlink(path); }

    ScratchDirectory outside;
    // Must stay below `outside`: members are initialised in the order they are declared, and this
    // one is built from its path.
    const std::filesystem::path game = outside.path() / "GAME";
};

// What may stand where a file is wanted, and whether reading takes it.
struct Hostile {
    const char* what;
    // Puts the entry at `place`; `outside` is the folder where the links find their targets.
    // Entries that use "victim" as a hard link need that file to exist beforehand.
    std::function<void(const std::filesystem::path& place, const std::filesystem::path& outside)> make;
    bool readable;
};

const std::vector<Hostile>& hostileEntries() {
    namespace fs = std::filesystem;
    static const std::vector<Hostile> entries = {
        {"a link to a regular file outside", [](auto& place, auto& out) { fs::create_symlink(out / "victim", place); },
         true},
        {"a hard link to a file outside", [](auto& place, auto& out) { fs::create_hard_link(out / "victim", place); },
         true},
        {"a link to nothing", [](auto& place, auto& out) { fs::create_symlink(out / "nothing", place); }, false},
        {"a link to a device", [](auto& place, auto&) { fs::create_symlink("/dev/zero", place); }, false},
        {"a link to a folder", [](auto& place, auto& out) { fs::create_symlink(out, place); }, false},
        {"a FIFO", [](auto& place, auto&) { ASSERT_EQ(mkfifo(place.c_str(), 0600), 0); }, false},
    };
    return entries;
}

TEST_F(GameFolder, ReadingTakesRegularFilesOnlyAndNeverWaits) {
    writePath(outside.path() / "victim", "outside");
    // A real folder is tried apart from the table, because the writing test expects each table
    // entry to be replaced, and a folder is not.
    std::filesystem::create_directory(game / "KOR-BOT.BIN");
    EXPECT_EQ(openDosFile("KOR-BOT.BIN", "rb"), nullptr);
    for (const Hostile& entry : hostileEntries()) {
        entry.make(game / "KOR-BOT.SET", outside.path());
        // Nobody writes to the FIFO, so an open that waits for a writer would hang the test here.
        FILE* file = openDosFile("kor-bot.set", "rb");
        EXPECT_EQ(file != nullptr, entry.readable) << entry.what;
        EXPECT_EQ(dosFilePresent("KOR-BOT.SET"), entry.readable) << entry.what;
        if (file != nullptr) {
            EXPECT_EQ(readAll(file), "outside") << entry.what;
            std::fclose(file);
        }
        // Removes the link and not its target, so the victim is there for the next entry.
        std::filesystem::remove(game / "KOR-BOT.SET");
    }
}

// A file of the program's own takes the place of whatever stood there, as a fresh regular file,
// and nothing outside is written or removed.
TEST_F(GameFolder, OwnFilesAreMadeFreshNeverThroughALink) {
    for (const Hostile& entry : hostileEntries()) {
        // Written anew for each entry, so that damage done in one round is not carried into the
        // next.
        writePath(outside.path() / "victim", "outside");
        entry.make(game / "KOR-BOT.CON", outside.path());
        // Together with the entry just made, one DOS name now stands in the directory in two
        // spellings, and both have to give way to the new file.
        std::filesystem::create_symlink(outside.path() / "victim", game / "kor-bot.con");  // beside it, any case
        FILE* file = openDosFile("kor-bot.con", "wb");
        ASSERT_NE(file, nullptr) << entry.what;
        EXPECT_TRUE(writeText("define\n", file));
        std::fclose(file);
        // For the hard link this shows that the old entry was removed first: truncating it in
        // place would have emptied the victim too, as both names are one file.
        EXPECT_EQ(readPath(outside.path() / "victim"), "outside") << entry.what;
        // The link to a folder points at `outside` itself, so a removal that followed it would
        // have reached GAME.
        EXPECT_TRUE(std::filesystem::is_directory(outside.path() / "GAME")) << entry.what;
        EXPECT_FALSE(isLink(game / "KOR-BOT.CON")) << entry.what;
        // symlink_status examines the entry without following it, so a leftover link is seen
        // whatever it points to.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(game / "kor-bot.con"))) << entry.what;
        EXPECT_EQ(readPath(game / "KOR-BOT.CON"), "define\r\n") << entry.what;
        std::filesystem::remove(game / "KOR-BOT.CON");
    }
    std::filesystem::create_directory(game / "KOR-BOT.MAP");
    EXPECT_EQ(openDosFile("KOR-BOT.MAP", "wb"), nullptr);  // a folder is never removed
    EXPECT_TRUE(std::filesystem::is_directory(game / "KOR-BOT.MAP"));
}

TEST_F(GameFolder, ReplacingKeepsPermissionBitsAndTheReadOnlyFile) {
    writePath(game / "KOR-BOT.SET", "old");
    // The file that ends up under this name is the former temporary, so it has these bits only if
    // they were passed on to it before the rename.
    std::filesystem::permissions(game / "KOR-BOT.SET", std::filesystem::perms(0640));
    ASSERT_TRUE(replaceDosFile("KOR-BOT.SET", "new", 3));
    EXPECT_EQ(readPath(game / "KOR-BOT.SET"), "new");
    EXPECT_EQ(std::filesystem::status(game / "KOR-BOT.SET").permissions(), std::filesystem::perms(0640));

    // A rename needs write permission on the directory, not on the file it replaces, so the system
    // alone would let this through; the refusal has to come from looking at the owner's write bit.
    std::filesystem::permissions(game / "KOR-BOT.SET", std::filesystem::perms(0444));
    EXPECT_FALSE(replaceDosFile("KOR-BOT.SET", "newer", 5));  // even for root, who could write it
    EXPECT_EQ(readPath(game / "KOR-BOT.SET"), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(game), {}), 1);  // no temporary left
}

// From here on fchmod fails in this process with `error`, as on a file system that keeps no modes.
bool failModeChanges(int error) {
    // Loads the number of the system call and compares it with fchmod: on a match the next
    // instruction returns the error, otherwise one instruction is skipped and the call is allowed.
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fchmod, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<unsigned>(error)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    // The first call has to come before the second, since a process without privileges may install
    // a filter only once it has given up gaining new ones. Neither can be undone afterwards.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// FAT and exFAT, through FUSE above all, refuse to change modes: the file is still written.
TEST_F(GameFolder, AFileSystemThatKeepsNoModesStillTakesTheReplacement) {
    // The first three errors mean that modes cannot be set here and are tolerated; EIO stands for
    // a real failure, after which the old content must still be in place.
    for (int error : {ENOSYS, EOPNOTSUPP, EPERM, EIO}) {
        SCOPED_TRACE(error);
        writePath(game / "KOR-BOT.SET", "old");
        // The filter stays for the life of a process, so each error gets a child of its own and
        // the test process keeps a working fchmod.
        pid_t child = fork();
        if (child == 0) {
            // Exit status 2 means the filter could not be installed, 0 that the file was replaced,
            // 1 that it was not. _exit leaves without running the exit handlers and stream flushes
            // inherited from the test process.
            if (!failModeChanges(error)) _exit(2);
            _exit(replaceDosFile("KOR-BOT.SET", "new", 3) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "no seccomp filter here: " << status;
        const bool expected = error != EIO;  // any other failure is a failure
        EXPECT_EQ(WEXITSTATUS(status) == 0, expected);
        EXPECT_EQ(readPath(game / "KOR-BOT.SET"), expected ? "new" : "old");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(game), {}), 1);  // no temporary left
    }
}

TEST_F(GameFolder, ReplacingThroughALinkReplacesTheFileItPointsTo) {
    // The target gets a folder to itself, so that counting its entries below shows whether a
    // temporary stayed beside it.
    std::filesystem::create_directory(outside.path() / "shared");
    writePath(outside.path() / "shared" / "settings", "old");
    std::filesystem::create_symlink(outside.path() / "shared" / "settings", game / "KOR-BOT.SET");
    ASSERT_TRUE(replaceDosFile("KOR-BOT.SET", "new", 3));
    EXPECT_TRUE(isLink(game / "KOR-BOT.SET"));
    EXPECT_EQ(readPath(outside.path() / "shared" / "settings"), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside.path() / "shared"), {}), 1);

    std::filesystem::remove(game / "KOR-BOT.SET");
    std::filesystem::create_symlink(outside.path() / "nothing", game / "KOR-BOT.SET");
    EXPECT_FALSE(replaceDosFile("KOR-BOT.SET", "new", 3));  // a link to nothing stays as it is
    EXPECT_TRUE(isLink(game / "KOR-BOT.SET"));
    EXPECT_FALSE(std::filesystem::exists(outside.path() / "nothing"));
}

TEST_F(GameFolder, TheOneTemporaryIsRemovedAndNeverFollowed) {
    writePath(outside.path() / "victim", "outside");
    writePath(game / "KOR-BOT.SET", "old");
    // The temporary has the name of the file with ".korbot-tmp" added, taken from the spelling on
    // disk: asking for "kor-bot.set" has to find this one.
    writePath(game / "KOR-BOT.SET.korbot-tmp", "left by a kill");
    removeReplacementLeftover("kor-bot.set");
    EXPECT_FALSE(std::filesystem::exists(game / "KOR-BOT.SET.korbot-tmp"));

    // A link now holds the temporary's name. Creating the temporary must remove it, or "new" would
    // be written into the victim.
    std::filesystem::create_symlink(outside.path() / "victim", game / "KOR-BOT.SET.korbot-tmp");
    ASSERT_TRUE(replaceDosFile("KOR-BOT.SET", "new", 3));
    EXPECT_EQ(readPath(outside.path() / "victim"), "outside");
    EXPECT_EQ(readPath(game / "KOR-BOT.SET"), "new");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(game / "KOR-BOT.SET.korbot-tmp")));
}

// Two writers of one file where nothing locks (one settings file linked from two game
// directories): the second's temporary took the place of the first's. The first fails and leaves
// the second's bytes alone; the second puts them in place.
TEST_F(GameFolder, AReplacementWhoseTemporaryAnotherWriterTookFailsAndLeavesItBe) {
    writePath(game / "KOR-BOT.SET", "old");
    DosReplacement first = beginDosReplacement("KOR-BOT.SET");
    ASSERT_NE(first.file, nullptr);
    ASSERT_EQ(std::fputs("first", first.file), 1);
    // Both use the same temporary name, so this takes the entry away from the first, whose stream
    // stays open on a file that no longer has that name.
    DosReplacement second = beginDosReplacement("KOR-BOT.SET");
    ASSERT_NE(second.file, nullptr);
    ASSERT_EQ(std::fputs("second", second.file), 1);
    // Renaming by name alone would put the second writer's unfinished bytes in place, so the first
    // has to notice that the entry is no longer its own file.
    EXPECT_FALSE(finishDosReplacement(first, true));
    EXPECT_EQ(readPath(game / "KOR-BOT.SET"), "old");
    EXPECT_TRUE(finishDosReplacement(second, true));
    EXPECT_EQ(readPath(game / "KOR-BOT.SET"), "second");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(game), {}), 1);
}

// What a signal that ends the program does in the middle of a save: the temporary goes, the old
// file stays whole; a finished save leaves nothing registered.
TEST_F(GameFolder, ASignalDuringAReplacementTakesTheTemporaryWithIt) {
    writePath(game / "KOR-BOT.SET", "old");
    DosReplacement replacement = beginDosReplacement("KOR-BOT.SET");
    ASSERT_NE(replacement.file, nullptr);
    ASSERT_EQ(std::fputs("half of the ne", replacement.file), 1);
    // Pushes the half-written text out of the stream's buffer, so that the temporary really holds
    // a partial save.
    ASSERT_EQ(std::fflush(replacement.file), 0);
    ASSERT_TRUE(std::filesystem::exists(replacement.temporary));
    // Called directly in place of raising a signal, so that the test can go on and look at the
    // result.
    removeTemporaries();
    EXPECT_FALSE(std::filesystem::exists(replacement.temporary));
    EXPECT_EQ(readPath(game / "KOR-BOT.SET"), "old");
    // The temporary is gone, so there is nothing to put in place; the call is still needed to
    // close the stream.
    EXPECT_FALSE(finishDosReplacement(replacement, true));

    ASSERT_TRUE(replaceDosFile("KOR-BOT.SET", "new", 3));
    // Made by hand under the same name after the save has finished. It would be deleted below if
    // the save had left its temporary registered.
    writePath(game / "KOR-BOT.SET.korbot-tmp", "a later one's");
    removeTemporaries();
    EXPECT_TRUE(std::filesystem::exists(game / "KOR-BOT.SET.korbot-tmp"));
}

}  // namespace
}  // namespace platform
