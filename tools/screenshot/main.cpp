// korbot-screenshot CELLS PICTURE: draws a 4000-byte text screen as a PNG picture.

#include "common/standard_options.h"
#include "picture.h"
#include "png_file.h"
#include "psf_font.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The font macro is joined to its neighbours at compile time, so it has to be a string literal.
constexpr const char* Usage =
    "Usage: korbot-screenshot [--font FONT] CELLS PICTURE\n"
    "       korbot-screenshot -h | --help | -V | --version\n"
    "Draws CELLS, an 80 x 25 text screen of 4000 bytes (a character in the PC\n"
    "character set and its VGA attribute for each cell, row by row, as KOR-BOT.BIN),\n"
    "into the PNG file PICTURE with the 8 x 16 glyphs of the console font FONT and\n"
    "the VGA colours. FONT is a PSF font with a Unicode table, by default\n"
    "  " KORBOT_VGA_FONT "\n";

// Returns the exit status 1, so that main can report and leave in one statement; wrong arguments
// end with 2 instead.
int fail(const std::string& message) {
    std::fprintf(stderr, "korbot-screenshot: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A negative status means that no standard option was answered and the program goes on.
    if (int status = common::answerStandardOption(argc, argv, "korbot-screenshot", Usage); status >= 0) return status;
    const char* fontPath = KORBOT_VGA_FONT;
    int first = 1;
    // The option counts only in first place, and argc > 2 makes sure that its value exists.
    if (argc > 2 && std::strcmp(argv[1], "--font") == 0) {
        fontPath = argv[2];
        first = 3;
    }
    // The count is tested first, so argv[first] exists when its first character is read. The dash
    // catches unknown options.
    if (argc - first != 2 || argv[first][0] == '-') {
        std::fputs(Usage, stderr);
        return 2;
    }
    const char* cellsPath = argv[first];
    const char* picturePath = argv[first + 1];

    std::ifstream in(cellsPath, std::ios::binary);
    std::string cells;
    // One byte more than a screen, so that a longer file shows: 5000 bytes yield 4001 here and
    // fail the size test below.
    char buffer[screenshot::ScreenBytes + 1];
    if (in.is_open()) cells.assign(buffer, static_cast<std::size_t>(in.read(buffer, sizeof buffer).gcount()));
    // A short file sets the end and fail bits but not bad, so it goes on to the more precise
    // message below.
    if (!in.is_open() || in.bad()) return fail(std::string("cannot read ") + cellsPath);
    if (cells.size() != screenshot::ScreenBytes) {
        return fail(std::string(cellsPath) + " is not a screen of " + std::to_string(screenshot::ScreenBytes) + " bytes");
    }
    screenshot::Font font;
    std::string error;
    if (!screenshot::loadPsfFont(fontPath, font, error)) return fail(error);
    if (!screenshot::writePng(picturePath, screenshot::drawScreen(cells, font), error)) return fail(error);
    return 0;
}
