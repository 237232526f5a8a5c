// The program in the terminals users have: it speaks only what each terminfo entry says the
// terminal understands, in the locale's character set, and keeps the menu readable; inside tmux
// and GNU screen, real emulators, its screens are the ones libvterm shows; it refuses a terminal
// that cannot show the screen; it honours ESCDELAY; an idle menu sleeps.
#include "e2e/multiplexer.h"
#include "e2e/setup_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <term.h>  // last: it defines a macro for every capability name

namespace e2e {
namespace {

std::string withoutPadding(const char* text) {
    std::string result;
    for (const char* at = text; *at != '\0'; ++at) {
        if (at[0] == '$' && at[1] == '<' && std::strchr(at, '>') != nullptr) {
            at = std::strchr(at, '>');
            continue;
        }
        result += *at;
    }
    return result;
}

// What an entry lets a program send, read straight from terminfo: every fixed string the
// console may use, and the parameterised ones filled in for an 80 x 25 screen.
struct EntryLanguage {
    std::set<std::string> sequences;
    std::string lineDrawingOn, lineDrawingOff;
    std::set<char> lineDrawingCharacters;  // what acsc sends in line-drawing mode
    std::size_t longest = 0;
};

std::string capability(const char* name) {
    char* value = tigetstr(name);
    return value == nullptr || value == reinterpret_cast<char*>(-1) ? std::string() : std::string(value);
}

EntryLanguage languageOf(const std::string& term) {
    EntryLanguage language;
    int status = 0;
    EXPECT_EQ(setupterm(term.c_str(), -1, &status), 0) << term;
    auto allow = [&language](const std::string& sequence) {
        if (sequence.empty()) return;
        language.sequences.insert(sequence);
        language.longest = std::max(language.longest, sequence.size());
    };
    for (const char* name : {"clear", "smcup", "rmcup", "civis", "cnorm", "rmam", "smam", "sgr0", "rev", "smso", "rmso",
                             "bold", "enacs", "smacs", "rmacs", "cr", "cuu1", "cud1", "cub1", "cuf1"}) {
        allow(withoutPadding(capability(name).c_str()));
    }
    auto filled = [](const std::string& format, int first, int second = 0) {
        return format.empty() ? std::string() : withoutPadding(tiparm(format.c_str(), first, second));
    };
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) allow(filled(capability("cup"), row, column));
    }
    for (int count = 0; count < 80; ++count) {
        for (const char* name : {"hpa", "cuu", "cud", "cub", "cuf"}) allow(filled(capability(name), count));
        // The repeat as it follows the character it repeats.
        std::string repeat = filled(capability("rep"), 'X', count + 1);
        if (repeat.size() > 1 && repeat[0] == 'X') allow(repeat.substr(1));
    }
    int colours = tigetnum("colors");
    for (int colour = 0; colour < std::min(colours, 256); ++colour) {
        allow(filled(capability("setaf"), colour));
        allow(filled(capability("setab"), colour));
    }
    if (tigetflag("RGB") > 0) {
        for (int vga = 0; vga < 16; ++vga) {
            Rgb rgb = vgaRgb(vga);
            int value = rgb.red << 16 | rgb.green << 8 | rgb.blue;
            allow(filled(capability("setaf"), value));
            allow(filled(capability("setab"), value));
        }
    }
    language.lineDrawingOn = withoutPadding(capability("smacs").c_str());
    language.lineDrawingOff = withoutPadding(capability("rmacs").c_str());
    std::string acsc = capability("acsc");
    for (std::size_t i = 1; i < acsc.size(); i += 2) language.lineDrawingCharacters.insert(acsc[i]);
    del_curterm(cur_term);
    return language;
}

// The first thing in `output` that the entry does not allow, or empty: control bytes must start
// one of its sequences; in the C locale no byte is above 0x7F; in line-drawing mode only acsc's
// characters are written.
std::string firstForeignByte(const std::string& output, const EntryLanguage& language, bool utf8) {
    bool drawing = false;
    for (std::size_t i = 0; i < output.size();) {
        auto byte = static_cast<unsigned char>(output[i]);
        if (byte < 0x20 || byte == 0x7F) {
            std::size_t length = std::min(language.longest, output.size() - i);
            while (length > 0 && language.sequences.count(output.substr(i, length)) == 0) --length;
            if (length == 0) return "unknown sequence at " + std::to_string(i) + ": " + testing::PrintToString(output.substr(i, 20));
            std::string sequence = output.substr(i, length);
            if (!language.lineDrawingOff.empty() && sequence.find(language.lineDrawingOff) != std::string::npos) drawing = false;
            if (!language.lineDrawingOn.empty() && sequence == language.lineDrawingOn) drawing = true;
            i += length;
            continue;
        }
        if (drawing && language.lineDrawingCharacters.count(static_cast<char>(byte)) == 0) {
            return "not a line-drawing character at " + std::to_string(i) + ": " + testing::PrintToString(output.substr(i, 10));
        }
        if (!utf8 && byte >= 0x80) return "byte above 0x7F at " + std::to_string(i);
        ++i;
    }
    return {};
}

struct Look {
    TerminalColour foreground, background;
    bool bold, reversed;
};

Look lookAt(const TerminalSession& s, int column, int row) {
    return {s.foreground(column, row), s.background(column, row), s.bold(column, row), s.reversed(column, row)};
}

// Whether two cells look alike to the user: reverse video over the default colours counts only
// by what it swaps.
bool sameLook(const Look& a, const Look& b) {
    return a.foreground == b.foreground && a.background == b.background && a.bold == b.bold &&
           (a.reversed == b.reversed || a.foreground.kind != TerminalColour::Kind::Default);
}

struct Entry {
    const char* term;
    const char* lang;
};

void PrintTo(const Entry& entry, std::ostream* out) { *out << "TERM=" << entry.term << " LANG=" << entry.lang; }

class EveryTerminal : public ::testing::TestWithParam<Entry> {};

TEST_P(EveryTerminal, SpeaksOnlyItsEntryAndShowsTheHighlight) {
    GameDirectory game;
    SessionOptions options;
    options.term = GetParam().term;
    options.lang = GetParam().lang;
    auto session = game.start(options);
    TerminalSession& s = *session;
    ASSERT_TRUE(s.waitForRowText(24, MainMenuFirstHelp) && s.waitForRowText(15, "Save & Launch KOR-BOT") &&
                s.waitForRowText(0, "Duke 3D 1.4/1.5 KOR-BOT Setup Version 3.0"))
        << s.screenText();
    s.waitUntil([] { return false; }, 200ms);  // the rest of the frame

    // The highlighted item looks unlike the others, and the highlight moves.
    const int x = MainMenuItemColumn, y = MainMenuFirstItemRow;
    Look highlight = lookAt(s, x, y), plain = lookAt(s, x, y + 1);
    EXPECT_FALSE(sameLook(highlight, plain)) << "the highlight does not show";
    s.pressKey(VTERM_KEY_DOWN);
    EXPECT_TRUE(s.waitUntil([&] { return sameLook(lookAt(s, x, y + 1), highlight) && sameLook(lookAt(s, x, y), plain); }))
        << s.screenText();

    // Out through the save question, answered No.
    s.pressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(s.waitForText("Save Settings")) << s.screenText();
    s.pressKey(VTERM_KEY_DOWN);
    s.pressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForExit()) << s.screenText();
    EXPECT_EQ(s.exitCode(), 0);

    bool utf8 = std::string(GetParam().lang).find("UTF-8") != std::string::npos;
    EXPECT_EQ(firstForeignByte(s.output(), languageOf(GetParam().term), utf8), "");
}

const Entry Entries[] = {
    {"xterm-256color", "C.UTF-8"}, {"xterm-256color", "C"}, {"xterm-direct", "C.UTF-8"},  {"xterm-direct", "C"},
    {"xterm", "C.UTF-8"},          {"xterm", "C"},          {"screen-256color", "C.UTF-8"}, {"screen-256color", "C"},
    {"tmux-256color", "C.UTF-8"},  {"tmux-256color", "C"},  {"linux", "C.UTF-8"},          {"linux", "C"},
    {"rxvt-unicode-256color", "C.UTF-8"}, {"rxvt-unicode-256color", "C"}, {"vt220", "C.UTF-8"}, {"vt220", "C"},
    {"vt100", "C.UTF-8"},          {"vt100", "C"},
};

INSTANTIATE_TEST_SUITE_P(Entries, EveryTerminal, ::testing::ValuesIn(Entries), [](const auto& info) {
    std::string name = std::string(info.param.term) + "_" + info.param.lang;
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

struct Multiplexed {
    MultiplexerKind kind;
    const char* term;  // the window's
};

void PrintTo(const Multiplexed& row, std::ostream* out) {
    *out << (row.kind == MultiplexerKind::Tmux ? "tmux" : "screen") << " TERM=" << row.term;
}

// A multiplexer answers through its own commands, a process each time: long enough for a
// sanitizer build on a busy machine.
constexpr std::chrono::milliseconds MultiplexerTimeout = 30s;

// The program started in a multiplexer of our own, the terminal it runs in being libvterm.
std::unique_ptr<TerminalSession> startInside(const Multiplexer& multiplexer, const GameDirectory& game,
                                             const std::vector<std::string>& command) {
    SessionOptions options;
    options.environment = multiplexer.environment();
    return std::make_unique<TerminalSession>(game.path(), multiplexer.command(command), options);
}

void expectSameWindow(TerminalSession& outer, const Multiplexer& multiplexer, TerminalSession& expected,
                      const char* what) {
    std::string difference;
    bool same = outer.waitUntil([&] {
        expected.update();
        difference = multiplexer.differenceFrom(expected);
        return difference.empty();
    }, MultiplexerTimeout);
    ASSERT_TRUE(same) << what << ": " << difference << "\nlibvterm shows:\n"
                      << expected.screenText() << "the multiplexer shows:\n"
                      << multiplexer.windowText();
}

class InMultiplexer : public ::testing::TestWithParam<Multiplexed> {};

// The main menu, a choice list and a slider, cell by cell as libvterm shows them with the same
// TERM: the backdrop's runs, the frames and every relative move come out right in an emulator
// that carries out only what real terminals do.
TEST_P(InMultiplexer, ShowsTheScreensLibvtermShows) {
    if (!Multiplexer::installed(GetParam().kind)) GTEST_SKIP() << "the multiplexer is not installed";
    GameDirectory referenceGame;
    SessionOptions options;
    options.term = GetParam().term;
    auto reference = referenceGame.start(options);
    GameDirectory game;
    Multiplexer multiplexer(GetParam().kind, GetParam().term);
    auto outer = startInside(multiplexer, game, {KORBOT_SETUP_PROGRAM});
    auto press = [&](VTermKey key) {
        reference->pressKey(key);
        outer->pressKey(key);
    };

    // Each screen is known by its text alone: the highlight's colours differ between entries.
    auto reach = [&](int row, const char* text) {
        ASSERT_TRUE(reference->waitForRowText(row, text)) << reference->screenText();
    };
    ASSERT_NO_FATAL_FAILURE(reach(24, MainMenuFirstHelp));
    ASSERT_NO_FATAL_FAILURE(expectSameWindow(*outer, multiplexer, *reference, "the main menu"));
    press(VTERM_KEY_ENTER);  // Bot Options
    ASSERT_NO_FATAL_FAILURE(reach(12, "Choose difficulty"));
    press(VTERM_KEY_ENTER);
    ASSERT_NO_FATAL_FAILURE(reach(10, "Piece a cake"));
    ASSERT_NO_FATAL_FAILURE(expectSameWindow(*outer, multiplexer, *reference, "the choice list"));
    press(VTERM_KEY_ENTER);  // chosen: the list closes
    press(VTERM_KEY_DOWN);
    press(VTERM_KEY_ENTER);  // the number of KOR-Bots
    ASSERT_NO_FATAL_FAILURE(reach(24, "Use the arrow keys, home and end to adjust the value"));
    ASSERT_NO_FATAL_FAILURE(expectSameWindow(*outer, multiplexer, *reference, "the slider"));
}

// The TERM each sets itself, the one users often give tmux, and xterm-256color forced on both.
const Multiplexed MultiplexedEntries[] = {
    {MultiplexerKind::Tmux, "tmux-256color"},   {MultiplexerKind::Tmux, "screen-256color"},
    {MultiplexerKind::Tmux, "xterm-256color"},  {MultiplexerKind::Screen, "screen"},
    {MultiplexerKind::Screen, "xterm-256color"},
};

INSTANTIATE_TEST_SUITE_P(Entries, InMultiplexer, ::testing::ValuesIn(MultiplexedEntries), [](const auto& info) {
    std::string name = std::string(info.param.kind == MultiplexerKind::Tmux ? "tmux_" : "screen_") + info.param.term;
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

struct Leaving {
    const char* name;
    MultiplexerKind kind;
    const char* settings;
    std::vector<std::string> left;  // the lines the window shows once the program has ended
};

void PrintTo(const Leaving& row, std::ostream* out) { *out << row.name; }

class LeavingMultiplexer : public ::testing::TestWithParam<Leaving> {};

// A shell's lines before and after the program. tmux keeps the alternate screen, and so does GNU
// screen with `altscreen on`: the lines from before come back. GNU screen ignores it by default:
// the next line comes on a clear window, where it used to come into the last picture.
TEST_P(LeavingMultiplexer, LeavesTheLinesFromBeforeOrAClearWindowAndNeverTheMenu) {
    const Leaving& row = GetParam();
    if (!Multiplexer::installed(row.kind)) GTEST_SKIP() << "the multiplexer is not installed";
    GameDirectory game;
    Multiplexer multiplexer(row.kind, row.kind == MultiplexerKind::Tmux ? "tmux-256color" : "screen", row.settings);
    auto outer = startInside(multiplexer, game,
                             {"/bin/sh", "-c", "echo Before; \"$0\"; echo After; exec sleep infinity", KORBOT_SETUP_PROGRAM});
    auto shows = [&](const char* text) {
        return outer->waitUntil([&] { return multiplexer.windowText().find(text) != std::string::npos; },
                                MultiplexerTimeout);
    };
    ASSERT_TRUE(shows(MainMenuFirstHelp)) << multiplexer.windowText();
    outer->pressKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(shows("Save Settings")) << multiplexer.windowText();
    outer->pressKey(VTERM_KEY_DOWN);
    outer->pressKey(VTERM_KEY_ENTER);  // No
    ASSERT_TRUE(shows("After")) << multiplexer.windowText();

    std::vector<std::string> left;
    auto leftAsExpected = [&] {
        left.clear();
        std::istringstream window(multiplexer.windowText());
        for (std::string line; std::getline(window, line);) {
            if (!line.empty()) left.push_back(line);
        }
        return left == row.left;
    };
    EXPECT_TRUE(outer->waitUntil(leftAsExpected, MultiplexerTimeout)) << testing::PrintToString(left);
}

INSTANTIATE_TEST_SUITE_P(Multiplexers, LeavingMultiplexer,
                         ::testing::Values(Leaving{"tmux", MultiplexerKind::Tmux, "", {"Before", "After"}},
                                           Leaving{"screen", MultiplexerKind::Screen, "", {"After"}},
                                           Leaving{"screen_altscreen_on", MultiplexerKind::Screen, "altscreen on\n",
                                                   {"Before", "After"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The vt100 in the C locale: the frames arrive as line drawing, the shades as its checkerboard.
TEST(LineDrawing, Vt100DrawsTheFrameWithItsLineDrawingSet) {
    GameDirectory game;
    SessionOptions options;
    options.term = "vt100";
    options.lang = "C";
    auto session = game.start(options);
    ASSERT_TRUE(session->waitForRowText(24, MainMenuFirstHelp)) << session->screenText();
    EXPECT_TRUE(session->waitForRowText(5, "┌" + repeated("─", 35) + "┐")) << session->screenText();
    EXPECT_EQ(session->character(0, 1), U'▒');
    EXPECT_EQ(session->rowText(17, 25, 30), "Esc Exits ^v Move  <─┘ Selects");
}

struct Refused {
    const char* name;
    const char* term;  // empty: unset
};

void PrintTo(const Refused& refused, std::ostream* out) { *out << refused.name; }

class UnusableTerminal : public ::testing::TestWithParam<Refused> {};

TEST_P(UnusableTerminal, SaysSoOnStandardErrorWritesNothingAndEndsWithStatusOne) {
    GameDirectory game;
    SessionOptions options;
    options.term = GetParam().term;
    options.separateStandardError = true;
    auto session = game.start(options);
    ASSERT_TRUE(session->waitForExit());
    EXPECT_EQ(session->exitCode(), 1);
    EXPECT_EQ(session->output(), "");
    EXPECT_EQ(session->standardError(),
              std::string("korbot-setup: this terminal (TERM=") + GetParam().term + ") cannot show the screen\n");
    EXPECT_FALSE(game.exists("KOR-BOT.SET"));
}

INSTANTIATE_TEST_SUITE_P(Terms, UnusableTerminal,
                         ::testing::Values(Refused{"Unset", ""}, Refused{"Dumb", "dumb"},
                                           Refused{"Unknown", "no-such-terminal-at-all"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A slow link delivers an arrow's bytes apart: with ESCDELAY long enough they are one arrow,
// with the default wait the lone ESC is the Escape key.
TEST(EscapeDelay, AnArrowSplitOnASlowLinkIsOneArrowWithinTheDelay) {
    struct Case {
        const char* escDelay;
        bool arrow;
    };
    for (const Case& c : {Case{"ESCDELAY=200", true}, Case{"ESCDELAY=", false}}) {
        SCOPED_TRACE(c.escDelay);
        GameDirectory game;
        SessionOptions options;
        options.environment = {c.escDelay};
        auto session = game.start(options);
        TerminalSession& s = *session;
        ASSERT_TRUE(waitForMainMenu(s)) << s.screenText();
        s.sendBytes("\x1b");
        s.waitUntil([] { return false; }, 100ms);
        s.sendBytes("[B");
        if (c.arrow) {
            EXPECT_TRUE(waitForHighlight(s, MainMenuItemColumn, MainMenuFirstItemRow + 1, "Player Options"))
                << s.screenText();
            EXPECT_FALSE(s.screenContains("Save Settings"));
        } else {
            EXPECT_TRUE(s.waitForText("Save Settings")) << s.screenText();
        }
    }
}

long voluntarySwitches(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
    }
    return -1;
}

// An idle menu sleeps until a key comes: not one wake-up in ten seconds.
TEST(Idle, TheMainMenuDoesNotWakeForTenSeconds) {
    GameDirectory game;
    auto session = game.start();
    TerminalSession& s = *session;
    ASSERT_TRUE(waitForMainMenu(s)) << s.screenText();
    s.waitUntil([] { return false; }, 300ms);
    long before = voluntarySwitches(s.pid());
    std::size_t written = s.output().size();
    ASSERT_GE(before, 0);
    std::this_thread::sleep_for(10s);
    EXPECT_EQ(voluntarySwitches(s.pid()), before);
    s.waitUntil([] { return false; }, 50ms);
    EXPECT_EQ(s.output().size(), written);
    s.pressKey(VTERM_KEY_DOWN);  // and it still answers
    EXPECT_TRUE(waitForHighlight(s, MainMenuItemColumn, MainMenuFirstItemRow + 1, "Player Options")) << s.screenText();
}

}  // namespace
}  // namespace e2e
