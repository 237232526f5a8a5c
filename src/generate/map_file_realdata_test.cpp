/*
 * Runs patchMap over a folder of real levels and a folder of files in other formats, putting each
 * file into a fresh scratch directory as KOR-BOT.MAP. A level must keep its bytes up to the sprite
 * count and gain a marker and three bots; a file of another format must be refused and removed.
 * The files are visited in sorted order, so failures come in the same order on every machine. A
 * test whose folder is missing or empty skips itself.
 */
#include "generate/map_file.h"
#include "map_builder/map_builder.h"
#include "settings/settings.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using testing_support::ScratchDirectory;

std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An absent folder gives an empty list, which the tests take as a reason to skip. The check comes
// first because directory_iterator throws on a folder that is not there.
std::vector<std::filesystem::path> realFiles(const char* folder) {
    std::vector<std::filesystem::path> files;
    std::filesystem::path root = testing_support::realDataDirectory();
    if (root.empty() || !std::filesystem::is_directory(root / folder)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(root / folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class RealMaps : public ::testing::Test {
protected:
    // Settings outlive a test, and the three bots expected below are a default, so they are reset
    // on both sides.
    void SetUp() override { settings::restoreDefaults(); }
    void TearDown() override { settings::restoreDefaults(); }
};

TEST_F(RealMaps, EveryLevelOfTheGamePatchesWithItsSectorsAndWallsUnchanged) {
    std::vector<std::filesystem::path> levels = realFiles("original_atomic");
    if (levels.empty()) GTEST_SKIP() << "no real game levels here";
    EXPECT_EQ(levels.size(), 41u);
    for (const auto& level : levels) {
        SCOPED_TRACE(level.filename().string());
        ScratchDirectory directory;
        const std::string input = readWhole(level);
        map_builder::Map original;
        ASSERT_TRUE(map_builder::decode(input, original));
        directory.write("KOR-BOT.MAP", input);

        ASSERT_EQ(generate::patchMap("KOR-BOT.MAP"), 0);
        const std::string output = directory.read("KOR-BOT.MAP");
        // Header, sectors and walls all lie before this offset, so one comparison covers them.
        const std::size_t prefix = map_builder::spriteCountOffset(original.sectors.size(), original.walls.size());
        EXPECT_EQ(output.compare(0, prefix, input, 0, prefix), 0);
        map_builder::Map patched;
        ASSERT_TRUE(map_builder::decode(output, patched));
        // Two bytes of sprite count and then whole records: nothing may follow the last sprite.
        EXPECT_EQ(output.size(), prefix + 2 + map_builder::SpriteSize * patched.sprites.size());
        EXPECT_EQ(patched.sprites.front().picture, 105);
        // Every standard level has player starts: the default three bots all find a place.
        auto bots = std::count_if(patched.sprites.begin(), patched.sprites.end(),
                                  [](const map_builder::Sprite& s) { return s.picture == 3586; });
        EXPECT_EQ(bots, 3);
    }
}

TEST_F(RealMaps, FilesOfOtherFormatsAreRefused) {
    std::vector<std::filesystem::path> files = realFiles("not_v7");
    if (files.empty()) GTEST_SKIP() << "no files of other formats here";
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        ScratchDirectory directory;
        const std::string input = readWhole(file);
        directory.write("KOR-BOT.MAP", input);
        EXPECT_EQ(generate::patchMap("KOR-BOT.MAP"), 1);
        EXPECT_FALSE(directory.exists("KOR-BOT.MAP"));
        EXPECT_FALSE(directory.exists("@~A1532D.TMP"));
    }
}

}  // namespace
