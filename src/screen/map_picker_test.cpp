/*
 * Runs MapPicker on files written to a scratch directory, with the keyboard scripted in advance.
 * Keys and checking steps are queued before the call, because the picker returns only after it has
 * read its closing key. A step therefore sees the dialog as the keys queued before it left it.
 * Results and the restored screen are checked after the return.
 */
#include "screen/area.h"
#include "screen/dialogs.h"
#include "screen/screen_testing.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace screen;
using namespace screen::testing;
namespace headless = platform::headless;
using testing_support::ScratchDirectory;

namespace {

// Neither another extension nor a directory named like a map counts as a match. The picker then
// opens no list: one key closes the error box and the result is -1.
TEST(MapPicker, WithoutMapFilesShowsTheErrorBox) {
    ScratchDirectory directory;
    directory.write("E1L1.BAK", "x");
    std::filesystem::create_directory(directory.path() / "OLD.MAP");
    startOnPatternedScreen();
    auto before = headless::screenBytes();
    headless::pushStep([] {
        EXPECT_EQ(charAt(23, 10), 218);
        EXPECT_EQ(charAt(57, 14), 217);
        EXPECT_TRUE(runHasAttribute(23, 10, 35, AttrErrorBox));
        EXPECT_EQ(textAt(25, 11, 30), "No files matching *.MAP found.");  // centreColumnNarrow(23, 57, 30)
        EXPECT_TRUE(runHasAttribute(25, 11, 30, AttrErrorText));
        EXPECT_EQ(textAt(25, 13, 30), "Smash the keyboard to continue");
        EXPECT_EQ(attrAt(58, 11), AttrShadow);
    });
    headless::pushKeys({' '});
    UserMapList list;
    EXPECT_EQ(MapPicker(list), -1);
    EXPECT_EQ(headless::screenBytes(), before);
    EXPECT_EQ(headless::pendingKeys(), 0u);
}

// Names come in byte order, capitals before small letters, so dukedm.map is third and one Down
// picks index 1, TEST.MAP.
TEST(MapPicker, OffersMapFilesButNotDirectories) {
    ScratchDirectory directory;
    directory.write("TEST.MAP", "map");
    directory.write("E1L1.MAP", "map");
    directory.write("dukedm.map", "map");
    directory.write("README.TXT", "text");
    std::filesystem::create_directory(directory.path() / "OLD.MAP");
    startOnPatternedScreen();
    auto before = headless::screenBytes();
    headless::pushStep([] {
        EXPECT_EQ(textAt(32, 3, 15), "Choose User Map");
        EXPECT_EQ(textAt(26, 5, 8), "E1L1.MAP");
        EXPECT_EQ(attrAt(26, 5), AttrSelected);
        EXPECT_EQ(textAt(26, 6, 8), "TEST.MAP");
        EXPECT_EQ(textAt(26, 7, 10), "dukedm.map");
        EXPECT_EQ(textAt(26, 8, 10), std::string(10, ' '));
        EXPECT_EQ(attrAt(56, 24), AttrShadow);  // the list's shadow darkens the help line
    });
    headless::pushExtended(headless::Down);
    headless::pushKeys({13});
    UserMapList list;
    EXPECT_EQ(MapPicker(list), 1);
    EXPECT_STREQ(list[0], "E1L1.MAP");
    EXPECT_STREQ(list[1], "TEST.MAP");
    EXPECT_STREQ(list[2], "dukedm.map");
    EXPECT_EQ(headless::screenBytes(), before);

    EXPECT_EQ(listMapFiles(list, 2), 2);  // stops at the capacity
}

// Three-digit names sort in number order, so index and file number agree. The box has 23 - 2 - 5 =
// 16 list rows, from screen row 5: End puts entry 255 on row 5 + 15 = 20 and entry 240 on row 5.
TEST(MapPicker, OffersTheFirst256Of300) {
    ScratchDirectory directory;
    for (int i = 0; i < 300; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "M%03d.MAP", i);
        directory.write(name, "");
    }
    startOnPatternedScreen();
    headless::pushExtended(headless::End);
    headless::pushStep([] {
        EXPECT_EQ(textAt(26, 20, 8), "M255.MAP");
        EXPECT_EQ(attrAt(26, 20), AttrSelected);
        EXPECT_EQ(textAt(26, 5, 8), "M240.MAP");
    });
    headless::pushExtended(headless::Down);  // nothing past the 256th
    headless::pushKeys({13});
    UserMapList list;
    EXPECT_EQ(MapPicker(list), 255);
    EXPECT_STREQ(list[255], "M255.MAP");
}

// Escape gives the same value as a directory without maps, so a caller cannot tell the two apart
// by the result.
TEST(MapPicker, EscapeReturnsMinusOne) {
    ScratchDirectory directory;
    directory.write("E1L1.MAP", "map");
    startOnPatternedScreen();
    headless::pushKeys({27});
    UserMapList list;
    EXPECT_EQ(MapPicker(list), -1);
}

}  // namespace
