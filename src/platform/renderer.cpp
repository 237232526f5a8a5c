/*
 * Compares the wanted screen with the picture of what the terminal shows and appends the bytes
 * that turn one into the other. A render first settles the terminal size, then either asks for a
 * larger window, starts from a cleared terminal or patches the old picture. A painter writes the
 * differing cells from left to right and top to bottom, and updates the picture with each byte it
 * sends. That picture must go unchanged from one render to the next, because cursor moves and
 * colour changes are worked out from it.
 */
#include "platform/renderer.h"

#include "platform/console.h"
#include "platform/cp437.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

struct Rgb {
    int red, green, blue;
};

// Indexed by the VGA colour number. Entry 6 breaks the pattern: its green is halved, which gives
// brown instead of dark yellow.
constexpr std::array<Rgb, 16> VgaPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// The VGA order is blue, green, red; the SGR order is red, green, blue.
constexpr std::array<int, 8> SgrOfVga = {0, 4, 2, 6, 1, 5, 3, 7};

// The squared distance is enough for comparing; it is at most 3 * 255 * 255, so an int holds it.
int distance(const Rgb& a, const Rgb& b) {
    int r = a.red - b.red, g = a.green - b.green, bl = a.blue - b.blue;
    return r * r + g * g + bl * bl;
}

// The nearest entry of the 256-colour cube and grey ramp (16-255; 0-15 differ between terminals).
int nearest256(const Rgb& colour) {
    static constexpr int Levels[6] = {0, 95, 135, 175, 215, 255};
    int best = 16, bestDistance = 1 << 30;
    for (int index = 16; index < 256; ++index) {
        Rgb candidate;
        if (index < 232) {
            int cube = index - 16;
            // The index is 16 + 36 * red + 6 * green + blue: 124 leaves 108, so levels 3, 0, 0 and
            // the colour 175, 0, 0, the nearest to VGA red.
            candidate = {Levels[cube / 36], Levels[cube / 6 % 6], Levels[cube % 6]};
        } else {
            int grey = 8 + 10 * (index - 232);
            candidate = {grey, grey, grey};
        }
        int d = distance(colour, candidate);
        // On a tie the lower index stays.
        if (d < bestDistance) {
            bestDistance = d;
            best = index;
        }
    }
    return best;
}

// Worked out once at start-up, so painting only looks the index up. VgaPalette is constexpr and
// therefore ready by then.
const std::array<int, 16> Palette256 = [] {
    std::array<int, 16> indexes{};
    for (std::size_t i = 0; i < VgaPalette.size(); ++i) indexes[i] = nearest256(VgaPalette[i]);
    return indexes;
}();

void appendNumber(std::string& out, int number) {
    char digits[12];
    int length = std::snprintf(digits, sizeof digits, "%d", number);
    out.append(digits, static_cast<std::size_t>(length));
}

// One colour's SGR parameters: `background` selects 40/48 forms.
void appendColour(int vga, bool background, ColourMode mode, std::string& out) {
    switch (mode) {
    case ColourMode::Sixteen:
        // For attribute 0x4E the foreground 14 gives 90 + 3 = 93 and the background 4 gives 40 + 1
        // = 41.
        appendNumber(out, (vga < 8 ? (background ? 40 : 30) : (background ? 100 : 90)) + SgrOfVga[vga & 7]);
        return;
    case ColourMode::Palette256:
        out += background ? "48;5;" : "38;5;";
        appendNumber(out, Palette256[vga]);
        return;
    case ColourMode::TrueColour:
        if (vga == 0 || vga == 15) {  // the cube's ends are exactly black and white, and shorter
            out += background ? "48;5;" : "38;5;";
            appendNumber(out, vga == 0 ? 16 : 231);
            return;
        }
        out += background ? "48;2;" : "38;2;";
        appendNumber(out, VgaPalette[vga].red);
        out += ';';
        appendNumber(out, VgaPalette[vga].green);
        out += ';';
        appendNumber(out, VgaPalette[vga].blue);
        return;
    }
}

// Holds references only, so the screen, picture and output must outlive it. Cell coordinates count
// from the 80 x 25 screen's corner; the cursor in the picture counts from the terminal's, and the
// offsets lie between the two.
class Painter {
public:
    Painter(const ScreenState& screen, ColourMode mode, TerminalPicture& shown, std::string& out, int columns,
            int offsetX, int offsetY)
        : screen_(screen), mode_(mode), shown_(shown), out_(out), columns_(columns), offsetX_(offsetX),
          offsetY_(offsetY) {}

    void cell(int x, int y) {
        uint8_t character = screen_.cells[y][x][0];
        uint8_t attribute = screen_.cells[y][x][1];
        moveTo(x, y);
        colours(attribute);
        out_ += cp437Utf8(character);
        shown_.cells[y][x][0] = character;
        shown_.cells[y][x][1] = attribute;
        // After the last column the terminal waits to wrap: the position is best set anew.
        if (++shown_.cursorX >= columns_) shown_.cursorX = -1;
    }

    // The absolute move wins ties, and is the only choice while the cursor's position is unknown.
    void moveTo(int x, int y) {
        int targetX = offsetX_ + x, targetY = offsetY_ + y;
        if (shown_.cursorX == targetX && shown_.cursorY == targetY) return;
        std::string best = absoluteMove(targetX, targetY);
        if (shown_.cursorX >= 0 && shown_.cursorY >= 0) {
            std::string relative = verticalMove(targetY);
            // A carriage return goes to the terminal's own first column, so it helps only when the
            // screen starts there, without a left margin.
            if (targetX == 0 && shown_.cursorX != 0) relative += '\r';
            else relative += horizontalMove(x, y, targetX);
            if (relative.size() < best.size()) best = relative;
        }
        out_ += best;
        shown_.cursorX = targetX;
        shown_.cursorY = targetY;
    }

    // The shortest change to `attribute`'s colours: the colours that differ, or reverse video
    // (a highlight is often the normal line's colours swapped) with the colours that then differ.
    void colours(uint8_t attribute) {
        if (shown_.attribute == attribute) return;
        int foreground = attribute & 0x0F, background = attribute >> 4;
        if (shown_.attribute < 0) {  // after a reset: reverse video is off
            out_ += "\x1b[";
            appendColour(foreground, false, mode_, out_);
            out_ += ';';
            appendColour(background, true, mode_, out_);
            out_ += 'm';
            shown_.attribute = attribute;
            return;
        }
        // What the terminal's foreground and background settings hold now.
        int setForeground = shown_.reversed ? shown_.attribute >> 4 : shown_.attribute & 0x0F;
        int setBackground = shown_.reversed ? shown_.attribute & 0x0F : shown_.attribute >> 4;
        // From 0x1F to 0xF1, keeping the video mode needs "34;107", while flipping it needs just
        // "7", as the colour settings are already right once swapped.
        std::string keep = colourChange(setForeground, setBackground, shown_.reversed, foreground, background, "");
        std::string flip = colourChange(setForeground, setBackground, !shown_.reversed, foreground, background,
                                        shown_.reversed ? "27" : "7");
        bool flipping = flip.size() < keep.size();
        out_ += flipping ? flip : keep;
        // The flag must change together with the bytes sent, or the next change would start from
        // swapped settings.
        if (flipping) shown_.reversed = !shown_.reversed;
        shown_.attribute = attribute;
    }

private:
    // Builds one SGR sequence from the prefix and the colours that differ. It never comes out
    // without parameters, which would mean a reset: the caller has ruled out equal attributes, so
    // keeping the mode finds a difference, and flipping brings a prefix.
    std::string colourChange(int setForeground, int setBackground, bool reversed, int foreground, int background,
                             const char* prefix) const {
        int wantedForeground = reversed ? background : foreground;
        int wantedBackground = reversed ? foreground : background;
        std::string change = "\x1b[";
        change += prefix;
        auto add = [&](int colour, bool asBackground) {
            // Two characters are the bare introducer; anything longer already holds a parameter.
            if (change.size() > 2) change += ';';
            appendColour(colour, asBackground, mode_, change);
        };
        if (wantedForeground != setForeground) add(wantedForeground, false);
        if (wantedBackground != setBackground) add(wantedBackground, true);
        change += 'm';
        return change;
    }

    // Row and column 1 are the defaults and are left out: 0, 0 gives "\x1b[H" and 10, 0 gives
    // "\x1b[;11H".
    static std::string absoluteMove(int x, int y) {
        std::string move = "\x1b[";
        if (y > 0) appendNumber(move, y + 1);
        if (x > 0) {
            move += ';';
            appendNumber(move, x + 1);
        }
        move += 'H';
        return move;
    }

    static std::string relativeMove(int count, char direction) {
        std::string move = "\x1b[";
        if (count > 1) appendNumber(move, count);
        move += direction;
        return move;
    }

    std::string verticalMove(int targetY) const {
        int rows = targetY - shown_.cursorY;
        if (rows == 0) return {};
        if (rows == 1) return "\n";  // output processing is off: a plain line feed
        return relativeMove(rows > 0 ? rows : -rows, rows > 0 ? 'B' : 'A');
    }

    // Sideways on row `y`: forwards by writing again the cells in between when they are as
    // long as a move and in the colours in force, else by a cursor move.
    std::string horizontalMove(int x, int y, int targetX) const {
        int steps = targetX - shown_.cursorX;
        if (steps == 0) return {};
        std::string move = relativeMove(steps > 0 ? steps : -steps, steps > 0 ? 'C' : 'D');
        // One step back is a single byte as a backspace, against three for the escape sequence.
        if (steps < 0) return steps == -1 ? std::string("\b") : move;
        std::string rewrite;
        // Starts at the cell under the cursor. Rewriting is harmless because painting runs left to
        // right, so the cells before `x` on this row already show these contents.
        for (int column = x - steps; column < x; ++column) {
            if (column < 0 || screen_.cells[y][column][1] != shown_.attribute) return move;
            rewrite += cp437Utf8(screen_.cells[y][column][0]);
            // Counted in UTF-8 bytes: one blank beats the three bytes of "\x1b[C", but a
            // box-drawing character takes three itself, so the move is sent.
            if (rewrite.size() >= move.size()) return move;
        }
        return rewrite;
    }

    const ScreenState& screen_;
    ColourMode mode_;
    TerminalPicture& shown_;
    std::string& out_;
    int columns_;
    int offsetX_;
    int offsetY_;
};

void showRequestToEnlarge(int columns, int rows, TerminalPicture& shown, std::string& out) {
    char request[96];
    int length = std::snprintf(request, sizeof request, "Please enlarge the terminal to %d x %d (now %d x %d)",
                               ScreenColumns, ScreenRows, columns, rows);
    // Cut to the width so that the line does not wrap; a width of zero or less leaves no text.
    if (length > columns) length = columns > 0 ? columns : 0;
    out += "\x1b[0m\x1b[2J\x1b[H";
    out.append(request, static_cast<std::size_t>(length));
    out += "\x1b[?25l";
    // The fresh picture is not valid, so the first render at a sufficient size repaints
    // everything.
    shown = TerminalPicture{};
    shown.columns = columns;
    shown.rows = rows;
    shown.tooSmall = true;
    shown.cursorShown = 0;
}

}  // namespace

// COLORTERM is asked first and must match exactly; with another value, such as "yes", TERM
// decides.
ColourMode colourModeFor(const char* term, const char* colorterm) {
    if (colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
        return ColourMode::TrueColour;
    }
    if (term != nullptr && std::strstr(term, "256color") != nullptr) return ColourMode::Palette256;
    return ColourMode::Sixteen;
}

// Keeps no picture and leaves reverse video alone: a terminal that has it on would show the two
// colours swapped.
void appendColours(uint8_t attribute, ColourMode mode, std::string& out) {
    out += "\x1b[";
    appendColour(attribute & 0x0F, false, mode, out);
    out += ';';
    appendColour(attribute >> 4, true, mode, out);
    out += 'm';
}

void renderScreen(const ScreenState& screen, int columns, int rows, ColourMode mode, TerminalPicture& shown,
                  std::string& out) {
    bool sizeChanged = columns != shown.columns || rows != shown.rows;
    if (columns < ScreenColumns || rows < ScreenRows) {
        // Sent once for each size; screen changes meanwhile are left for the later repaint.
        if (sizeChanged || !shown.tooSmall) showRequestToEnlarge(columns, rows, shown, out);
        return;
    }
    bool full = !shown.valid || sizeChanged;
    if (full) {
        // Clearing does not change whether the cursor is visible, so that knowledge survives the
        // new picture.
        int cursorShown = shown.cursorShown;
        shown = TerminalPicture{};
        shown.columns = columns;
        shown.rows = rows;
        shown.valid = true;
        shown.cursorShown = cursorShown;
        // The reset comes before the clear, so the margins get the default colours, and it turns
        // reverse video off as the new picture says.
        out += "\x1b[0m\x1b[2J";
    }
    // A 100 x 30 terminal gives offsets 10 and 2. An odd remainder leaves the extra column or row
    // at the right or bottom.
    Painter painter(screen, mode, shown, out, columns, (columns - ScreenColumns) / 2, (rows - ScreenRows) / 2);
    for (int y = 0; y < ScreenRows; ++y) {
        // Not on a full repaint: the new picture's cells are zeros, and a zero cell on the screen
        // would pass for already drawn.
        if (!full && std::memcmp(screen.cells[y], shown.cells[y], sizeof screen.cells[y]) == 0) continue;
        for (int x = 0; x < ScreenColumns; ++x) {
            if (full || std::memcmp(screen.cells[y][x], shown.cells[y][x], 2) != 0) painter.cell(x, y);
        }
    }
    // Comes after the cells, since painting drags the cursor along. The console position counts
    // from 1. A hidden cursor is left where painting ended.
    if (screen.cursorVisible) {
        painter.moveTo(screen.cursorColumn - 1, screen.cursorRow - 1);
        if (shown.cursorShown != 1) out += "\x1b[?25h";
        shown.cursorShown = 1;
    } else if (shown.cursorShown != 0) {
        out += "\x1b[?25l";
        shown.cursorShown = 0;
    }
}

}  // namespace platform
