// The harness itself, against a shell script whose output is known: if these fail, no scenario
// result means anything.
#include "e2e/multiplexer.h"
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

// A script in tmux or GNU screen against the same script in libvterm: the same cells compare
// equal; another character differs, and so do other colours where the multiplexer keeps them.
TEST(Harness, ComparesAMultiplexerWindowWithLibvtermCellByCell) {
    struct Case {
        MultiplexerKind kind;
        const char* shown;
        bool same;
    };
    // A box-drawing line, then a marker: the window is whole once the marker is there.
    const char* expected = "printf '\\033[44;96mframe\\342\\224\\200\\033[0m end'";
    const char* otherColour = "printf '\\033[44;93mframe\\342\\224\\200\\033[0m end'";
    const char* otherLine = "printf '\\033[44;96mframe\\342\\224\\202\\033[0m end'";
    const Case cases[] = {
        {MultiplexerKind::Tmux, expected, true},
        {MultiplexerKind::Tmux, otherColour, false},
        {MultiplexerKind::Tmux, otherLine, false},
        {MultiplexerKind::Screen, expected, true},
        {MultiplexerKind::Screen, otherColour, true},  // its hardcopy has no colours
        {MultiplexerKind::Screen, otherLine, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.kind == MultiplexerKind::Tmux ? "tmux " : "screen ") << c.shown);
        if (!Multiplexer::installed(c.kind)) continue;
        testing_support::ScratchDirectory directory;
        TerminalSession reference(directory.path(), {"/bin/sh", "-c", std::string(expected) + "; exec sleep infinity"});
        ASSERT_TRUE(reference.waitForText(" end")) << reference.screenText();
        Multiplexer multiplexer(c.kind, "xterm-256color");
        SessionOptions options;
        options.environment = multiplexer.environment();
        TerminalSession outer(directory.path(),
                              multiplexer.command({"/bin/sh", "-c", std::string(c.shown) + "; exec sleep infinity"}), options);
        ASSERT_TRUE(outer.waitUntil([&] { return multiplexer.windowText().find(" end") != std::string::npos; }, 30s))
            << multiplexer.windowText();
        std::string difference;
        EXPECT_TRUE(outer.waitUntil([&] {
            difference = multiplexer.differenceFrom(reference);
            return c.same ? difference.empty() : difference.find("cells differ") != std::string::npos;
        }, 30s)) << difference;
    }
}

}  // namespace
}  // namespace e2e
