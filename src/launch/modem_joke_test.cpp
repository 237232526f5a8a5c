/*
 * Checks the typing pace and the whole joke session on the headless terminal, which keeps the
 * screen rows and a list of the waits. Each run begins with headless::start(), then the code under
 * test runs, and the rows and waits are compared afterwards.
 */
#include "launch/launch.h"

#include "platform/terminal/console.h"
#include "platform/terminal/headless.h"

#include <gtest/gtest.h>

namespace {

namespace headless = platform::headless;

TEST(TypeOutText, WaitsOfEachMode) {
    // The text ".+.+" mixes the two kinds of character that mode 2 tells apart, so its waits
    // alternate, while mode 1 gives one leading wait and four equal ones.
    struct Case {
        int mode;
        std::vector<int> delays;
    } cases[] = {
        {0, {}},
        {1, {1000, 100, 100, 100, 100}},
        {2, {1000, 100, 1000, 100}},
    };
    for (const Case& c : cases) {
        headless::start();
        launch::typeOutText(".+.+", c.mode);
        EXPECT_EQ(headless::delays(), c.delays) << "mode " << c.mode;
        // The fifth character compared is a blank, which shows that nothing follows the text on
        // its row.
        EXPECT_EQ(headless::rowText(0).substr(0, 5), ".+.+ ") << "mode " << c.mode;
        EXPECT_EQ(platform::cursorRow(), 2) << "a newline ends the text";
    }
}

TEST(ModemJoke, ScreenAndWaits) {
    headless::start();
    headless::pushKeys({headless::Escape});  // only text says escape aborts: nothing reads it
    launch::runModemJoke();
    const char* rows[] = {
        "--------------------------------",
        "KOR-BOT Device Driver Version 3.0",
        "--------------------------------",
        "",
        "o  2 Player Game",
        "o  KOR-BOT Game",
        "o  Answer Mode",
        "",
        "Looking for KOR-BOT at sector 0x3f81, cilinder 1...",
        "KOR-BOT Speed = FAST",
        "KOR-BOT version 3.0",
        "Clearing Pending Interrupts.",
        "Initializing KOR-BOT",
        "KOR-BOT command : +++",
        "KOR-BOT command : AT BOT WAIT",
        "KOR-BOT response: AT BOT WAIT",
        "KOR-BOT response: OK",
        "Waiting for bot to arrive...",
        "CONNECT KOR-BOT/VER 3.0",
        "Attempting to connect with KOR-BOT, press escape to abort.",
        "Looking for KOR-BOT/VER 3.0 player...+.++",
        "Found KOR-BOT.",
        "",
    };
    for (int row = 0; row < 23; ++row) {
        std::string text = headless::rowText(row);
        // Trailing blanks go, including the one that ends "Waiting for bot to arrive... ". On a
        // blank row the search gives npos, which wraps to 0 when 1 is added, so the whole row is
        // erased.
        text.erase(text.find_last_not_of(' ') + 1);
        EXPECT_EQ(text, rows[row]) << "row " << row;
    }
    std::vector<int> expected = {1000, 100, 100, 100};
    for (int line = 0; line < 2; ++line) {
        expected.push_back(1000);
        expected.insert(expected.end(), 11, 100);
    }
    expected.insert(expected.end(), {1500, 1500, 1000, 1000, 1000, 100, 1000, 100, 100});
    EXPECT_EQ(headless::delays(), expected);
    EXPECT_EQ(headless::totalDelay(), 12800);
    EXPECT_EQ(headless::pendingKeys(), 1u);
}

}  // namespace
