/*
 * Loads real terminfo entries and checks the colour mode, strings and escape delay that come out.
 * The expected values follow from the entries themselves, so the tests need the named terminals in
 * the terminfo database. The colour, character set and delay settings are passed as arguments, so
 * their values in the environment of the run play no part.
 */
#include "platform/terminal/capabilities.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Capabilities, EachEntryByWhatItCanDo) {
    struct Case {
        const char* term;
        const char* colorTerm;
        ColourMode colours;
        bool repeats;  // outside UTF-8
        bool alternateScreen;
    };
    const Case cases[] = {
        {"xterm-256color", nullptr, ColourMode::Palette256, true, true},
        {"xterm-256color", "truecolor", ColourMode::TrueColour, true, true},
        {"xterm-256color", "24bit", ColourMode::TrueColour, true, true},
        {"xterm-direct", nullptr, ColourMode::Direct, true, true},
        {"xterm-16color", nullptr, ColourMode::Sixteen, true, true},
        {"xterm", nullptr, ColourMode::Eight, true, true},
        {"screen-256color", "yes", ColourMode::Palette256, false, true},
        {"linux", nullptr, ColourMode::Eight, false, false},
        {"vt100", nullptr, ColourMode::None, false, false},
        {"vt100", "truecolor", ColourMode::None, false, false},  // a terminal without colours has none
    };
    // Each entry is loaded twice, since rep is read only when the character set is not UTF-8: the
    // first load must leave repeat empty, the second shows whether the entry has it.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.term << " " << (c.colorTerm != nullptr ? c.colorTerm : ""));
        TerminalCapabilities capabilities;
        ASSERT_TRUE(loadCapabilities(c.term, c.colorTerm, nullptr, "UTF-8", nullptr, capabilities));
        EXPECT_EQ(capabilities.colours, c.colours);
        EXPECT_EQ(capabilities.repeat, "");  // never in a UTF-8 screen
        TerminalCapabilities singleByte;
        ASSERT_TRUE(loadCapabilities(c.term, c.colorTerm, nullptr, "ISO-8859-1", nullptr, singleByte));
        EXPECT_EQ(!singleByte.repeat.empty(), c.repeats);
        EXPECT_EQ(!capabilities.enterScreen.empty(), c.alternateScreen);
        // The address sequence counts from 1: the zero-based row 4 and column 9 come out as 5 and
        // 10.
        EXPECT_EQ(format(capabilities.address, 4, 9), "\x1b[5;10H");
        EXPECT_EQ(capabilities.plain.find("$<"), std::string::npos);  // padding is for real teletypes
    }
}

// NO_COLOR set and not empty wins over whatever the entry and COLORTERM offer; "0" too counts.
TEST(Capabilities, NoColorThatIsNotEmptyTurnsColoursOff) {
    struct Case {
        const char* term;
        const char* colorTerm;
        const char* noColor;
        ColourMode colours;
    };
    // An empty value behaves like an unset one, so the last two rows keep the mode of the entry.
    const Case cases[] = {
        {"xterm-256color", nullptr, "1", ColourMode::None},
        {"xterm-256color", nullptr, "0", ColourMode::None},
        {"xterm-256color", "truecolor", "yes", ColourMode::None},
        {"xterm-direct", nullptr, "1", ColourMode::None},
        {"xterm-256color", nullptr, "", ColourMode::Palette256},
        {"xterm-256color", nullptr, nullptr, ColourMode::Palette256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.term << " NO_COLOR=" << (c.noColor != nullptr ? c.noColor : "(unset)"));
        TerminalCapabilities capabilities;
        ASSERT_TRUE(loadCapabilities(c.term, c.colorTerm, c.noColor, "UTF-8", nullptr, capabilities));
        EXPECT_EQ(capabilities.colours, c.colours);
    }
}

// The same object serves all three loads, so the empty results also show that the "\x1b[27m" of
// the first does not survive the next.
TEST(Capabilities, ReverseVideoEndsAloneOnlyWhereStandoutEndsItAlone) {
    TerminalCapabilities capabilities;
    ASSERT_TRUE(loadCapabilities("xterm-256color", nullptr, nullptr, "UTF-8", nullptr, capabilities));
    EXPECT_EQ(capabilities.reverseOff, "\x1b[27m");
    ASSERT_TRUE(loadCapabilities("vt100", nullptr, nullptr, "UTF-8", nullptr, capabilities));
    EXPECT_EQ(capabilities.reverseOff, "");  // its end of standout is a full reset
    ASSERT_TRUE(loadCapabilities("screen-256color", nullptr, nullptr, "UTF-8", nullptr, capabilities));
    EXPECT_EQ(capabilities.reverseOff, "");  // its standout is italics
}

TEST(Capabilities, NoEntryOrNoCursorAddressingIsRefused) {
    TerminalCapabilities capabilities;
    // Null and "" are turned away before terminfo is asked, the unknown name by setupterm, and
    // "dumb" because it has no cup. The cast gives the list one element type; a bare nullptr would
    // have its own.
    for (const char* term : {static_cast<const char*>(nullptr), "", "dumb", "no-such-terminal-at-all"}) {
        EXPECT_FALSE(loadCapabilities(term, nullptr, nullptr, "UTF-8", nullptr, capabilities)) << (term ? term : "null");
    }
}

TEST(Capabilities, EscapeDelayFromTheEnvironmentInMilliseconds) {
    // 25 is EscapeWaitMs, used when the value is unset, empty, negative or not wholly a number; 0
    // is a valid wait, and anything above 10000 is cut to it.
    const std::pair<const char*, int> cases[] = {{nullptr, 25}, {"", 25},      {"200", 200},     {"0", 0},
                                                 {"12ms", 25},  {"-5", 25},    {"99999", 10000}};
    for (auto [escDelay, milliseconds] : cases) {
        TerminalCapabilities capabilities;
        ASSERT_TRUE(loadCapabilities("xterm", nullptr, nullptr, "UTF-8", escDelay, capabilities));
        EXPECT_EQ(capabilities.escapeWaitMs, milliseconds) << (escDelay ? escDelay : "unset");
    }
}

}  // namespace
}  // namespace platform
