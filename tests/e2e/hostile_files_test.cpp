// Files the program only reads that are no regular files: the menu still comes and the program
// ends as usual, never waiting on them.
#include "e2e/setup_session.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// One file name of the game directory and what is put in its place before the program starts.
struct HostileFile {
    const char* name;
    const char* kind;  // "fifo", "folder", or the path a link points to
};

void PrintTo(const HostileFile& file, std::ostream* out) { *out << file.name << " as " << file.kind; }

class HostileFileAtStart : public ::testing::TestWithParam<HostileFile> {};

TEST_P(HostileFileAtStart, MenuComesAndTheProgramEndsAsUsual) {
    const HostileFile& file = GetParam();
    GameDirectory game;
    fs::path place = game.path() / file.name;
    // The demo directory may already have a file of this name, and neither mkfifo nor
    // create_symlink replaces one. Removing a name that does not exist is no error.
    fs::remove(place);
    if (std::string(file.kind) == "fifo") {
        // Nobody ever opens the other end, so a plain blocking open for reading would wait for
        // good.
        ASSERT_EQ(mkfifo(place.c_str(), 0600), 0);
    } else if (std::string(file.kind) == "folder") {
        fs::create_directory(place);
    } else {
        // /dev/zero never comes to an end, so reading it whole would not finish. The last check
        // uses symlink_status because status would follow the link and report the device.
        fs::create_symlink(file.kind, place);
    }
    auto session = game.start();
    ASSERT_TRUE(waitForMainMenu(*session)) << session->screenText();
    // Escape brings up the save question with Yes highlighted. No is chosen so that the test
    // covers reading alone, without saving a setup over the special file.
    session->pressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(waitForHighlight(*session, 39, 12, "Yes")) << session->screenText();
    session->pressKey(VTERM_KEY_UP);
    ASSERT_TRUE(waitForHighlight(*session, 39, 13, "No")) << session->screenText();
    session->pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(session->waitForExit()) << session->screenText();
    EXPECT_EQ(session->exitCode(), 0);
    expectTerminalRestored(*session);
    // What stood there is left as it was.
    EXPECT_EQ(fs::symlink_status(place).type(), std::string(file.kind) == "fifo"     ? fs::file_type::fifo
                                                : std::string(file.kind) == "folder" ? fs::file_type::directory
                                                                                     : fs::file_type::symlink);
}

// The kind is part of the test's name, since the same file appears with several kinds.
INSTANTIATE_TEST_SUITE_P(Files, HostileFileAtStart,
                         ::testing::Values(HostileFile{"DUKE3D.CFG", "/dev/zero"}, HostileFile{"DUKE3D.CFG", "fifo"},
                                           HostileFile{"KOR-BOT.SET", "fifo"}, HostileFile{"KOR-BOT.SET", "/dev/zero"},
                                           HostileFile{"KOR-BOT.BIN", "fifo"}, HostileFile{"KOR-BOT.BIN", "folder"},
                                           HostileFile{"KOR-BOT.BIN", "/dev/zero"}),
                         [](const auto& info) {
                             std::string name = std::string(info.param.name) + "_" + info.param.kind;
                             // DUKE3D.CFG with /dev/zero becomes DUKE3D_CFG__dev_zero. The cast is
                             // needed because isalnum is undefined for negative char values.
                             for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
}  // namespace e2e
