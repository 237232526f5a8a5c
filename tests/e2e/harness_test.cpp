// The harness itself, against a shell script whose output is known: if these fail, no scenario
// result means anything.
#include "e2e/terminal_session.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

TEST(Harness, ReadsColoursKeysAndTheAlternateScreenOfAShellScript) {
    testing_support::ScratchDirectory directory;
    TerminalSession session(directory.path(),
                            {"/bin/sh", "-c",
                             "printf 'main'; printf '\\033[?1049h\\033[2J\\033[H\\033[44;96mframe\\033[7mR\\033[0m'; "
                             "read line; printf '\\r\\ngot:%s' \"$line\"; read more; printf '\\033[?1049l'"});
    ASSERT_TRUE(session.waitForRowText(0, "frame")) << session.screenText();
    EXPECT_TRUE(session.altScreen());
    EXPECT_EQ(session.vgaAttribute(0, 0), 0x1B);  // light cyan on blue
    EXPECT_EQ(session.vgaAttribute(5, 0), 0xB1);  // reverse video: blue on light cyan
    EXPECT_EQ(session.vgaAttribute(6, 0), 0x07);  // the defaults
    session.typeText("abc");
    session.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(session.waitForText("got:abc")) << session.screenText();
    session.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitCode(), 0);
    EXPECT_FALSE(session.altScreen());
    EXPECT_EQ(session.rowText(0, 0, 4), "main");
}

TEST(Harness, MapsEveryColourFormToItsVgaNumber) {
    struct Case {
        TerminalColour colour;
        int vga;
    };
    using Kind = TerminalColour::Kind;
    const Case cases[] = {
        {{Kind::Indexed, 1}, 4},            // SGR red is VGA red
        {{Kind::Indexed, 4}, 1},            // SGR blue is VGA blue
        {{Kind::Indexed, 14}, 11},          // bright cyan
        {{Kind::Indexed, 8}, 8},            // dark grey
        {{Kind::Indexed, 19}, 1},           // cube blue nearest 0000AA
        {{Kind::Indexed, 130}, 6},          // cube brown nearest AA5500
        {{Kind::Indexed, 240}, 8},          // grey ramp nearest 555555
        {{Kind::Indexed, 231}, 15},         // cube white
        {{Kind::Rgb, 0, 0x55, 0xFF, 0xFF}, 11},
        {{Kind::Rgb, 0, 0xAA, 0xAA, 0xAA}, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vgaForeground(c.colour), c.vga) << "index " << c.colour.index;
        EXPECT_EQ(vgaBackground(c.colour), c.vga) << "index " << c.colour.index;
    }
    EXPECT_EQ(vgaForeground({}), 7);
    EXPECT_EQ(vgaBackground({}), 0);
}

TEST(Harness, KeepsTheTerminalModesReadableAfterTheProgramEnded) {
    testing_support::ScratchDirectory directory;
    TerminalSession session(directory.path(), {"/bin/sh", "-c", "stty raw -echo; printf ready; exit 3"});
    ASSERT_TRUE(session.waitForExit()) << session.screenText();
    EXPECT_EQ(session.exitCode(), 3);
    // The modes from before the start: read any later, the script may already have changed them.
    EXPECT_FALSE(sameTerminalModes(session.initialModes(), session.terminalModes()));
}

TEST(Harness, RunsWithoutAnyTerminal) {
    testing_support::ScratchDirectory directory;
    PlainRun run = runWithoutTerminal(directory.path(), {"/bin/sh", "-c", "test -t 0 || echo none >&2; exit 1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.standardError, "none\n");
}

}  // namespace
}  // namespace e2e
