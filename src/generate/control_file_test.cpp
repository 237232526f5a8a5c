/*
 * Runs the control file generator on real files in a scratch directory and compares its output
 * byte for byte. The fixture's generate writes a template, expects success and returns the result;
 * tests of other outcomes call the generator directly. Expected values such as 200 rest on the
 * default settings, restored around each test because one test changes them.
 */
#include "generate/control_file.h"
#include "settings/settings.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using testing_support::ScratchDirectory;

std::string readFixture(const char* name) {
    std::ifstream in(std::filesystem::path(KORBOT_FIXTURES_DIR) / name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ControlFile : public ::testing::Test {
protected:
    void SetUp() override { settings::restoreDefaults(); }
    void TearDown() override { settings::restoreDefaults(); }

    std::string generate(const std::string& templateBytes) {
        directory.write("KOR-BOT.CTP", templateBytes);
        // Not ASSERT_EQ, which cannot stand in a function that returns a value: the read below
        // runs even after a failure.
        EXPECT_EQ(generate::generateControlFile(), 0);
        return directory.read("KOR-BOT.CON");
    }

    ScratchDirectory directory;
};

TEST_F(ControlFile, PlaceholdersFollowTheTemplateMachine) {
    const std::string all256(256, 'a');
    std::string bytes300;
    // A repeating alphabet shows any byte lost or doubled at the flush.
    for (int i = 0; i < 300; ++i) bytes300.push_back(static_cast<char>('A' + i % 26));
    struct Case {
        const char* name;
        std::string templateBytes;
        std::string control;
    };
    // 255 collected bytes may still be a placeholder and are dropped at the template's end; the
    // 256th turns them into text. Of 300 bytes, 256 are flushed, the other 44 are copied directly,
    // and the next percent sign opens WEAP1.
    const Case cases[] = {
        {"no placeholder", std::string("line one\r\nline two\r\n\x01\xff\x00 end", 24),
         std::string("line one\r\nline two\r\n\x01\xff\x00 end", 24)},
        {"keyword", "health %KORBOTSTRENGTH%;", "health 200;"},
        {"keywords side by side", "%WEAP1%%WEAP2%%WEAP5%", "9325"},
        {"small letters", "a%korbotstrength%b", "ab"},
        {"two percent signs", "a%%b", "ab"},
        {"unknown placeholder across a line end", "a%NOT\r\nA KEYWORD%b", "ab"},
        {"keyword with a blank", "a% WEAP1%b", "ab"},
        {"lone percent sign at the end", "text%", "text"},
        {"unclosed within the last 255 bytes", "head%" + std::string(255, 'x'), "head"},
        {"256 collected bytes are text", "head%" + all256, "head" + all256},
        {"300 bytes after a percent sign", "%" + bytes300 + "%WEAP1%", bytes300 + "9"},
        {"a percent sign right after a flush opens a placeholder", "%" + all256 + "%WEAP1%", all256 + "9"},
        {"empty template", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(generate(c.templateBytes), c.control) << c.name;
    }
}

TEST_F(ControlFile, TheTestTemplateGivesItsScriptForTheDefaults) {
    EXPECT_EQ(generate(readFixture("KOR-BOT.CTP")), readFixture("KOR-BOT-defaults.CON"));
}

TEST_F(ControlFile, TextsAreRecomputedForEveryGeneration) {
    EXPECT_EQ(generate("%KORBOTSTRENGTH%"), "200");
    settings::value(settings::PresetMaxHealth) = 350;
    EXPECT_EQ(generate("%KORBOTSTRENGTH%"), "350");
}

TEST_F(ControlFile, AMissingTemplateCreatesNothing) {
    EXPECT_EQ(generate::generateControlFile(), 1);
    EXPECT_FALSE(directory.exists("KOR-BOT.CON"));
}

TEST_F(ControlFile, ATemplateInSmallLettersIsFound) {
    directory.write("kor-bot.ctp", "%WEAP1%");
    EXPECT_EQ(generate::generateControlFile(), 0);
    EXPECT_EQ(directory.read("KOR-BOT.CON"), "9");
}

TEST_F(ControlFile, AnOutputThatCannotBeCreatedGivesMinusOne) {
    directory.write("KOR-BOT.CTP", "%WEAP1%");
    // A directory of that name makes the open for writing fail, whatever the user's rights.
    std::filesystem::create_directory(directory.path() / "KOR-BOT.CON");
    EXPECT_EQ(generate::generateControlFile(), -1);
    EXPECT_TRUE(std::filesystem::is_directory(directory.path() / "KOR-BOT.CON"));
}

TEST_F(ControlFile, AnExistingControlFileIsReplaced) {
    // Longer than the new output, so a file not truncated would show its old tail.
    directory.write("KOR-BOT.CON", std::string(5000, 'o'));
    EXPECT_EQ(generate("%WEAP2%"), "3");
}

// The template is read in blocks: a placeholder cut by a block's end still counts.
TEST_F(ControlFile, APlaceholderAcrossABlockBoundaryIsReplaced) {
    // The block ends after "%WE", then right after the percent sign, then just before it: the
    // collecting state must outlive one feed call.
    for (std::size_t filler : {65536u - 3u, 65536u - 1u, 65536u}) {
        std::string text(filler, '.');
        EXPECT_EQ(generate(text + "%WEAP5%!"), text + "25!") << filler;
    }
}

}  // namespace
