/*
 * Types a fixed megabyte of random bytes into each dialog and checks the results it gives.
 * typeIntoDialog() queues the bytes and, behind them, a step that adds one Escape, then opens the
 * dialog again each time a key has closed it. Each test supplies the opening and a check on the
 * result; what the last opening returns is the dialog's answer to that Escape.
 */
#include "platform/terminal/headless.h"
#include "screen/dialogs.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace headless = platform::headless;

// A megabyte of whatever a terminal might send: any byte, so escape sequences whole, broken
// and unknown, UTF-8 good and bad, control characters, and keys that close the dialog.
const std::string& hostileBytes() {
    static const std::string bytes = [] {
        // The fixed seed makes the bytes the same in every run, so a failure can be repeated.
        std::mt19937 random(20261222);
        std::string text(1 << 20, '\0');
        for (char& byte : text) byte = static_cast<char>(random() & 0xFF);
        return text;
    }();
    return bytes;
}

// Opens the dialog again and again until all the hostile input is typed, then presses a lone
// Escape, which must close it. `check` sees every result; gives the last, the Escape's.
int16_t typeIntoDialog(const std::function<int16_t()>& open, const std::function<void(int16_t)>& check) {
    headless::start();
    headless::pushBytes(hostileBytes());
    bool typedAll = false;
    // Runs once the bytes before it are used up, so the Escape reaches the dialog that is open at
    // that moment.
    headless::pushStep([&] {
        typedAll = true;
        headless::pushBytes("\x1b");
    });
    int16_t result = 0;
    do {
        result = open();
        // A failed ASSERT in `check` returns only from `check`, so the loop has to ask for
        // failures itself.
        check(result);
    } while (!typedAll && !testing::Test::HasFailure());
    EXPECT_EQ(headless::pendingKeys(), 0u);
    return result;
}

const char Names[5][screen::EntrySize] = {"Pistol", "Shotgun", "Chaingun", "RPG", "Shrinker"};

TEST(HostileInput, MessageBoxesCloseOnEveryKey) {
    // The lambda gives a constant 0 because no answer is examined; the test is that each box
    // closes and the loop ends.
    typeIntoDialog([] { screen::showError(15, 10, 65, 14, "Some error"); return int16_t{0}; }, [](int16_t) {});
    typeIntoDialog([] { screen::showNotice(15, 10, 65, 14, "Some notice"); return int16_t{0}; }, [](int16_t) {});
}

TEST(HostileInput, ConfirmBoxAnswersYesNoOrEscape) {
    auto check = [](int16_t answer) { ASSERT_TRUE(answer >= 0 && answer <= 2) << answer; };
    EXPECT_EQ(typeIntoDialog([] { return screen::ConfirmBox(31, 9, 49, 16, "Save Settings", "before exiting?"); }, check),
              0);
}

TEST(HostileInput, SliderStaysWithinItsRange) {
    int16_t value = 100;
    auto open = [&] { return screen::SliderDialog(15, 10, 65, 16, 40, "Walking Speed", value, 10, 700, 10); };
    auto check = [&](int16_t chosen) {
        ASSERT_TRUE(chosen >= 10 && chosen <= 700) << chosen;
        // The next opening starts from this value, so the slider is tried from wherever the keys
        // have moved it.
        value = chosen;
    };
    EXPECT_EQ(typeIntoDialog(open, check), value);  // Escape gives back the value it opened with
}

TEST(HostileInput, ChoiceListPicksAnEntryOrNone) {
    auto check = [](int16_t index) { ASSERT_TRUE(index >= -1 && index < 5) << index; };
    EXPECT_EQ(typeIntoDialog([] { return screen::ChoiceList(24, 7, 56, 17, "Choose difficulty", Names, 5); }, check), -1);
}

TEST(HostileInput, TextFieldKeepsToItsWidthAndCharacters) {
    struct Field {
        const char* allowed;
        int16_t width;
    };
    for (Field field : {Field{screen::TextChars, 10}, Field{screen::HexChars, 4}, Field{screen::DigitChars, 7},
                        Field{screen::TextChars, 50}}) {
        // Room for the widest field, 50 characters, and its terminator.
        char text[64] = "start";
        // The other fields start from digits, so that `check` does not fail on the starting text
        // itself.
        if (field.allowed != screen::TextChars) std::strcpy(text, "12");
        std::string kept;
        auto open = [&] {
            kept = text;
            return screen::TextField(15, 10, 65, 14, "Change Player Name", text, field.width, field.allowed, "status");
        };
        auto check = [&](int16_t result) {
            ASSERT_TRUE(result == 0 || result == 1) << result;
            ASSERT_LE(std::strlen(text), static_cast<std::size_t>(field.width));
            // The loop stops before the terminator, which strchr would find in any string. The
            // character's code is printed because the byte may be unprintable.
            for (const char* at = text; *at != '\0'; ++at) ASSERT_NE(std::strchr(field.allowed, *at), nullptr) << int(*at);
            if (result == 1) {
                ASSERT_EQ(kept, text);  // an aborted edit changes nothing
            }
        };
        EXPECT_EQ(typeIntoDialog(open, check), 1);
    }
}

TEST(HostileInput, PriorityEditorOnlyReordersTheWeapons) {
    char entries[5][screen::EntrySize];
    std::memcpy(entries, Names, sizeof entries);
    // Compares the names regardless of order, so a lost, doubled or damaged one shows. The table
    // arrives as a pointer, hence the written 5.
    auto sortedNames = [](const char (*table)[screen::EntrySize]) {
        std::vector<std::string> names(table, table + 5);
        std::sort(names.begin(), names.end());
        return names;
    };
    auto check = [&](int16_t result) {
        ASSERT_EQ(result, -1);
        ASSERT_EQ(sortedNames(entries), sortedNames(Names));
    };
    typeIntoDialog([&] { return screen::PriorityEditor(21, 7, 59, 17, "Setup Weapon Priority", entries, 5, "status"); },
                   check);
}

TEST(HostileInput, MapPickerPicksAFileOrNone) {
    testing_support::ScratchDirectory scratch;
    for (const char* name : {"A.MAP", "B.MAP", "C.map"}) scratch.write(name, "map");
    screen::UserMapList list;
    // Three files give indices 0 to 2, and -1 stands for none.
    auto check = [](int16_t index) { ASSERT_TRUE(index >= -1 && index < 3) << index; };
    EXPECT_EQ(typeIntoDialog([&] { return screen::MapPicker(list); }, check), -1);
}

}  // namespace
