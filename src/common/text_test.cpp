/*
 * Runs the text helpers over small tables of inputs and expected results; each table's loop adds
 * the input to the failure message, so the failing row can be told apart. The cases centre on the
 * edges: empty texts, prefixes, a reached limit and a missing quote.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace common;

TEST(CopyText, StopsAtTheLimitAndAlwaysTerminates) {
    char destination[8];
    // Without this filler a stray zero could hide a missing terminator.
    std::memset(destination, 'x', sizeof destination);
    copyText("Shotgun", destination, 4);
    EXPECT_STREQ(destination, "Shot");
    // 7 is the largest limit 8 bytes allow, since the terminator needs one more.
    copyText("RPG", destination, 7);
    EXPECT_STREQ(destination, "RPG");
    copyText("", destination, 7);
    EXPECT_STREQ(destination, "");
}

struct CompareCase {
    const char* a;
    const char* b;
    int same;
    // What sameName must give; the field before it is for sameText.
    int sameIgnoringCase;
};

TEST(SameTextAndSameName, CompareWholeTexts) {
    const CompareCase cases[] = {
        {"Default", "Default", 1, 1},
        {"Default", "default", 0, 1},
        {"Comm Setup", "COMM SETUP", 0, 1},
        {"Default", "Defaul", 0, 0},
        {"Defaul", "Default", 0, 0},
        {"", "", 1, 1},
        {"[", "{", 0, 0},  // only a to z fold: '[' and '{' stay different
        {"\x84", "\x8e", 0, 0},  // CP437 letters outside a to z do not fold
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sameText(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(sameName(c.a, c.b), c.sameIgnoringCase) << c.a << " / " << c.b;
    }
}

TEST(TrimText, RemovesBlanksTabsAndLineEnds) {
    const std::pair<const char*, const char*> cases[] = {
        {"  \tComPort \t\r\n", "ComPort"},
        {"\r\nvalue", "\r\nvalue"},  // CR and LF are trimmed only at the end
        {"a b", "a b"},
        {" \t \r\n", ""},
        {"", ""},
    };
    for (const auto& [input, expected] : cases) {
        // trimText writes in place, so the literal is first copied into an array that may be
        // changed.
        char text[32];
        std::strcpy(text, input);
        trimText(text);
        EXPECT_STREQ(text, expected) << '"' << input << '"';
    }
}

TEST(UnquoteText, TakesTheTextBetweenTheFirstTwoQuotes) {
    const std::pair<const char*, const char*> cases[] = {
        {"\"ATZ\"", "ATZ"},
        {"x \"AT&F\" ; remark \"y\"", "AT&F"},
        {"\"unclosed", "unclosed"},
        {"ATZ", ""},
        {"\"\"", ""},
    };
    for (const auto& [input, expected] : cases) {
        char text[32];
        unquoteText(input, text);
        EXPECT_STREQ(text, expected) << input;
    }
}
