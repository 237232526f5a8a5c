#include "platform/terminal/renderer.h"

#include "platform/terminal/console.h"
#include "platform/terminal/vga_palette.h"

#include <array>
#include <bitset>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// The VGA order is blue, green, red; the ANSI order is red, green, blue.
constexpr std::array<int, 8> AnsiOfVga = {0, 4, 2, 6, 1, 5, 3, 7};

int distance(const Rgb& a, const Rgb& b) {
    int r = a.red - b.red, g = a.green - b.green, bl = a.blue - b.blue;
    return r * r + g * g + bl * bl;
}

// The nearest entry of the 256-colour cube and grey ramp (16-255; 0-15 differ between terminals).
int nearest256(const Rgb& colour) {
    int best = 16, bestDistance = 1 << 30;
    for (int index = 16; index < 256; ++index) {
        int d = distance(colour, cubeRgb(index));
        if (d < bestDistance) {
            bestDistance = d;
            best = index;
        }
    }
    return best;
}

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

// Light grey and the bright colours but dark grey: what reads as light on a monochrome screen.
bool light(int vga) { return vga == 7 || vga >= 9; }

// The sequence that sets VGA colour `vga` as the foreground or the background.
std::string colourSequence(int vga, bool background, const TerminalCapabilities& capabilities) {
    const std::string& set = background ? capabilities.background : capabilities.foreground;
    switch (capabilities.colours) {
    case ColourMode::None:
        return {};
    case ColourMode::Eight:
        return format(set, AnsiOfVga[vga & 7]);
    case ColourMode::Sixteen:
        return format(set, AnsiOfVga[vga & 7] + (vga & 8));
    case ColourMode::Palette256:
        return format(set, Palette256[vga]);
    case ColourMode::Direct: {
        const Rgb& rgb = VgaPalette[vga];
        return format(set, rgb.red << 16 | rgb.green << 8 | rgb.blue);
    }
    case ColourMode::TrueColour: {
        std::string sequence = background ? "\x1b[48;" : "\x1b[38;";
        if (vga == 0 || vga == 15) {  // the cube's ends are exactly black and white, and shorter
            sequence += "5;";
            appendNumber(sequence, vga == 0 ? 16 : 231);
        } else {
            sequence += "2;";
            appendNumber(sequence, VgaPalette[vga].red);
            sequence += ';';
            appendNumber(sequence, VgaPalette[vga].green);
            sequence += ';';
            appendNumber(sequence, VgaPalette[vga].blue);
        }
        return sequence + 'm';
    }
    }
    return {};
}

// The reset leaves the line-drawing character set too.
bool resetEndsLineDrawing(const TerminalCapabilities& capabilities) {
    return !capabilities.lineDrawingOff.empty() && capabilities.plain.find(capabilities.lineDrawingOff) != std::string::npos;
}

class Painter {
public:
    Painter(const ScreenState& screen, const TerminalCapabilities& capabilities, TerminalPicture& shown,
            std::string& out, int columns, int offsetX, int offsetY)
        : screen_(screen), caps_(capabilities), shown_(shown), out_(out), columns_(columns), offsetX_(offsetX),
          offsetY_(offsetY) {}

    // Paints the cell at (x, y), and the `count` - 1 copies of it that follow as a repeat where
    // the terminal has one and it is shorter. The number of cells painted.
    int cells(int x, int y, int count) {
        uint8_t character = screen_.cells[y][x][0];
        uint8_t attribute = screen_.cells[y][x][1];
        moveTo(x, y);
        colours(attribute);
        glyph(character);
        int painted = 1;
        if (count > 1) {
            std::string repeat = repeatTail(character, count);
            if (!repeat.empty() && repeat.size() < (count - 1) * caps_.glyphs[character].size()) {
                out_ += repeat;
                painted = count;
            }
        }
        for (int i = 1; i < painted; ++i) {
            shown_.cells[y][x + i][0] = character;
            shown_.cells[y][x + i][1] = attribute;
        }
        shown_.cells[y][x][0] = character;
        shown_.cells[y][x][1] = attribute;
        // After the last column the terminal waits to wrap: the column is best set anew.
        shown_.cursorX += painted;
        if (shown_.cursorX >= columns_) {
            shown_.cursorX = -1;
            if (!caps_.staysOnRowAtLastColumn) shown_.cursorY = -1;
        }
        return painted;
    }

    void moveTo(int x, int y) {
        int targetX = offsetX_ + x, targetY = offsetY_ + y;
        if (shown_.cursorX == targetX && shown_.cursorY == targetY) return;
        std::string best = format(caps_.address, targetY, targetX);
        // After the last column only the row is certain: a carriage return makes the column so.
        std::string start;
        if (shown_.cursorX < 0 && shown_.cursorY >= 0 && !caps_.carriageReturn.empty()) {
            start = caps_.carriageReturn;
            shown_.cursorX = 0;
        }
        if (shown_.cursorX >= 0 && shown_.cursorY >= 0) {
            std::string relative;
            if (verticalMove(targetY, relative)) {
                std::string sideways;
                if (horizontalMove(x, y, targetX, sideways) &&
                    start.size() + relative.size() + sideways.size() < best.size()) {
                    best = start + relative + sideways;
                }
            }
        }
        out_ += best;
        shown_.cursorX = targetX;
        shown_.cursorY = targetY;
    }

    // The shortest change to the look of `attribute`: the attributes that differ, all of them
    // after a reset, or reverse video with the colours swapped (a highlight is often the
    // normal line's colours swapped).
    void colours(uint8_t attribute) {
        if (shown_.attribute == attribute) return;
        bool resets = false;
        TerminalLook look;
        out_ += lookChangeFor(attribute, look, resets);
        if (resets && resetEndsLineDrawing(caps_)) shown_.lineDrawing = false;
        shown_.look = look;
        shown_.lookKnown = true;
        shown_.attribute = attribute;
    }

    // How many bytes the change to `attribute` takes now.
    std::size_t coloursCost(uint8_t attribute) const {
        if (shown_.attribute == attribute) return 0;
        bool resets = false;
        TerminalLook look;
        return lookChangeFor(attribute, look, resets).size();
    }

    void glyph(uint8_t character) {
        bool drawing = caps_.lineDrawing.test(character);
        if (drawing != shown_.lineDrawing) {
            out_ += drawing ? caps_.lineDrawingOn : caps_.lineDrawingOff;
            shown_.lineDrawing = drawing;
        }
        out_ += caps_.glyphs[character];
    }

private:
    std::string lookChangeFor(uint8_t attribute, TerminalLook& bestLook, bool& bestResets) const {
        TerminalLook wanted = lookOf(attribute, caps_.colours);
        std::string best;
        bool found = false;
        auto consider = [&](const TerminalLook& look) {
            for (bool reset : {false, true}) {
                std::string change;
                if (!lookChange(look, reset, change)) continue;
                if (!found || change.size() < best.size()) {
                    best = change;
                    bestLook = look;
                    bestResets = reset || !shown_.lookKnown;
                    found = true;
                }
            }
        };
        consider(wanted);
        if (caps_.colours != ColourMode::None && !wanted.bold && !caps_.reverse.empty()) {
            consider({wanted.background, wanted.foreground, false, !wanted.reverse});
        }
        return best;
    }

    // The change from the look in force to `look`, with or without a reset first; false where
    // the terminal cannot get there that way.
    bool lookChange(const TerminalLook& look, bool reset, std::string& change) const {
        TerminalLook now = shown_.look;
        if (reset || !shown_.lookKnown) {
            change = caps_.plain;
            now = TerminalLook{};
        }
        if (now.bold && !look.bold) return false;
        if (now.reverse && !look.reverse) {
            if (caps_.reverseOff.empty()) return false;
            change += caps_.reverseOff;
        }
        if ((now.foreground >= 0 && look.foreground < 0) || (now.background >= 0 && look.background < 0)) return false;
        if (look.reverse && !now.reverse) {
            if (caps_.reverse.empty()) return false;
            change += caps_.reverse;
        }
        if (look.bold && !now.bold) change += caps_.bold;
        if (look.foreground != now.foreground) change += colourSequence(look.foreground, false, caps_);
        if (look.background != now.background) change += colourSequence(look.background, true, caps_);
        return true;
    }

    // What follows `character` so that the terminal shows `count` copies of it in all; empty
    // when it cannot. Only a glyph of one byte, a line-drawing one included, is a character the
    // terminal can repeat: of a transliteration into several ("<<") it would repeat the last.
    std::string repeatTail(uint8_t character, int count) const {
        if (caps_.glyphs[character].size() != 1) return {};
        std::string filled = format(caps_.repeat, 'X', count);
        // The usual form writes the character itself and then repeats the one before.
        if (filled.size() > 1 && filled[0] == 'X') return filled.substr(1);
        return {};
    }

    bool verticalMove(int targetY, std::string& move) const {
        int rows = targetY - shown_.cursorY;
        if (rows == 0) return true;
        const std::string& one = rows > 0 ? caps_.down : caps_.up;
        const std::string& many = rows > 0 ? caps_.downBy : caps_.upBy;
        int count = rows > 0 ? rows : -rows;
        if (count == 1 && !one.empty()) move = one;
        else move = format(many, count);
        return !move.empty();
    }

    // Sideways on row `y`: a carriage return to the first column, a move by cells or to the
    // column, or forwards by writing again the cells in between when they are in the look in
    // force and no longer than a move.
    bool horizontalMove(int x, int y, int targetX, std::string& move) const {
        int steps = targetX - shown_.cursorX;
        if (steps == 0) return true;
        std::string best;
        auto offer = [&best](std::string candidate) {
            if (!candidate.empty() && (best.empty() || candidate.size() < best.size())) best = std::move(candidate);
        };
        if (targetX == 0) offer(caps_.carriageReturn);
        const std::string& one = steps > 0 ? caps_.right : caps_.left;
        const std::string& many = steps > 0 ? caps_.rightBy : caps_.leftBy;
        int count = steps > 0 ? steps : -steps;
        offer(count == 1 && !one.empty() ? one : format(many, count));
        offer(format(caps_.column, targetX));
        if (steps > 0) offer(rewrite(x, y, steps, best.empty() ? 1 << 20 : best.size()));
        move = best;
        return !move.empty();
    }

    std::string rewrite(int x, int y, int steps, std::size_t limit) const {
        std::string written;
        for (int column = x - steps; column < x; ++column) {
            if (column < 0) return {};  // the margin of a larger terminal
            uint8_t character = screen_.cells[y][column][0];
            if (screen_.cells[y][column][1] != shown_.attribute || caps_.lineDrawing.test(character) != shown_.lineDrawing) {
                return {};
            }
            written += caps_.glyphs[character];
            if (written.size() >= limit) return {};
        }
        return written;
    }

    const ScreenState& screen_;
    const TerminalCapabilities& caps_;
    TerminalPicture& shown_;
    std::string& out_;
    int columns_;
    int offsetX_;
    int offsetY_;
};

// Attributes off and the screen blank, the cursor at the top-left corner.
void clearTerminal(int columns, int rows, const TerminalCapabilities& capabilities, std::string& out) {
    out += capabilities.plain;
    if (!capabilities.clear.empty()) {
        out += capabilities.clear;
        return;
    }
    for (int y = 0; y < rows; ++y) {
        out += format(capabilities.address, y, 0);
        out.append(static_cast<std::size_t>(columns), ' ');
    }
    out += format(capabilities.address, 0, 0);
}

void showRequestToEnlarge(int columns, int rows, const TerminalCapabilities& capabilities, TerminalPicture& shown,
                          std::string& out) {
    char request[96];
    int length = std::snprintf(request, sizeof request, "Please enlarge the terminal to %d x %d (now %d x %d)",
                               ScreenColumns, ScreenRows, columns, rows);
    if (length > columns) length = columns > 0 ? columns : 0;
    clearTerminal(columns, rows, capabilities, out);
    out.append(request, static_cast<std::size_t>(length));
    out += capabilities.hideCursor;
    shown = TerminalPicture{};
    shown.columns = columns;
    shown.rows = rows;
    shown.tooSmall = true;
    shown.cursorShown = 0;
}

bool mustPaint(const ScreenState& screen, const TerminalPicture& shown, bool full, int x, int y) {
    return full || std::memcmp(screen.cells[y][x], shown.cells[y][x], 2) != 0;
}

// Cells of one row that are copies of one cell, at least the first and the last to be painted.
struct Run {
    int x, y, count;
    uint8_t attribute;
};

// The runs to paint, in row order. A run goes on over copies that the terminal shows already:
// they cost nothing inside a repeat.
std::vector<Run> runsToPaint(const ScreenState& screen, const TerminalPicture& shown, bool full, int lastX) {
    std::vector<Run> runs;
    for (int y = 0; y < ScreenRows; ++y) {
        if (!full && std::memcmp(screen.cells[y], shown.cells[y], sizeof screen.cells[y]) == 0) continue;
        int rowEnd = y == ScreenRows - 1 ? lastX : ScreenColumns - 1;
        for (int x = 0; x <= rowEnd; ++x) {
            if (!mustPaint(screen, shown, full, x, y)) continue;
            int count = 1;
            while (x + count <= rowEnd && std::memcmp(screen.cells[y][x + count], screen.cells[y][x], 2) == 0) ++count;
            while (!mustPaint(screen, shown, full, x + count - 1, y)) --count;
            runs.push_back({x, y, count, screen.cells[y][x][1]});
            x += count - 1;
        }
    }
    return runs;
}

}  // namespace

TerminalLook lookOf(uint8_t attribute, ColourMode mode) {
    int foreground = attribute & 0x0F, background = attribute >> 4;
    TerminalLook look;
    switch (mode) {
    case ColourMode::None: {
        // Red grounds are alarms; light grounds under dark text are highlights and bars.
        bool alarm = (background & 7) == 4;
        look.reverse = alarm || (light(background) && !light(foreground));
        look.bold = alarm;
        return look;
    }
    case ColourMode::Eight:
        look.foreground = foreground & 7;
        look.background = background & 7;
        // Bright as bold; and where the dark twin of the ground swallows the text, bold keeps
        // it apart.
        look.bold = foreground >= 8 || (look.foreground == look.background && foreground != background);
        return look;
    default:
        look.foreground = foreground;
        look.background = background;
        return look;
    }
}

void renderScreen(const ScreenState& screen, int columns, int rows, const TerminalCapabilities& capabilities,
                  TerminalPicture& shown, std::string& out) {
    bool sizeChanged = columns != shown.columns || rows != shown.rows;
    if (columns < ScreenColumns || rows < ScreenRows) {
        if (sizeChanged || !shown.tooSmall) showRequestToEnlarge(columns, rows, capabilities, shown, out);
        return;
    }
    bool full = !shown.valid || sizeChanged;
    if (full) {
        int cursorShown = shown.cursorShown;
        bool lineDrawing = shown.lineDrawing;
        shown = TerminalPicture{};
        shown.columns = columns;
        shown.rows = rows;
        shown.valid = true;
        shown.cursorShown = cursorShown;
        clearTerminal(columns, rows, capabilities, out);
        shown.lookKnown = true;
        shown.lineDrawing = lineDrawing && !resetEndsLineDrawing(capabilities);
        shown.cursorX = 0;
        shown.cursorY = 0;
    }
    int offsetX = (columns - ScreenColumns) / 2, offsetY = (rows - ScreenRows) / 2;
    // The last cell of a terminal that wraps there for good would scroll the screen: left out.
    int lastX = capabilities.wrapsAtBottomRight && offsetX + ScreenColumns == columns &&
                        offsetY + ScreenRows == rows
                    ? ScreenColumns - 2
                    : ScreenColumns - 1;
    Painter painter(screen, capabilities, shown, out, columns, offsetX, offsetY);
    std::vector<Run> runs = runsToPaint(screen, shown, full, lastX);
    // The cells of one attribute together, each next attribute the one cheapest to change to:
    // a highlight that moves then costs one change of colours instead of three.
    std::vector<bool> painted(runs.size(), false);
    for (std::size_t left = runs.size(); left > 0;) {
        int chosen = -1;
        std::size_t cheapest = 0;
        std::bitset<256> costed;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (painted[i] || costed.test(runs[i].attribute)) continue;
            costed.set(runs[i].attribute);
            std::size_t cost = painter.coloursCost(runs[i].attribute);
            if (chosen < 0 || cost < cheapest) {
                chosen = runs[i].attribute;
                cheapest = cost;
            }
        }
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (painted[i] || runs[i].attribute != chosen) continue;
            const Run& run = runs[i];
            for (int x = run.x, end = run.x + run.count; x < end;) {
                if (mustPaint(screen, shown, full, x, run.y)) x += painter.cells(x, run.y, end - x);
                else ++x;
            }
            painted[i] = true;
            --left;
        }
    }
    if (screen.cursorVisible) {
        painter.moveTo(screen.cursorColumn - 1, screen.cursorRow - 1);
        if (shown.cursorShown != 1) out += capabilities.showCursor;
        shown.cursorShown = 1;
    } else if (shown.cursorShown != 0) {
        out += capabilities.hideCursor;
        shown.cursorShown = 0;
    }
}

void appendAttribute(uint8_t attribute, const TerminalCapabilities& capabilities, std::string& out) {
    static const ScreenState unused{};
    TerminalPicture shown;  // nothing known: the look starts from a reset
    Painter(unused, capabilities, shown, out, ScreenColumns, 0, 0).colours(attribute);
}

void renderLines(const ScreenState& screen, int columns, const TerminalCapabilities& capabilities, std::string& out) {
    TerminalPicture shown;
    Painter painter(screen, capabilities, shown, out, columns, 0, 0);
    int width = columns < ScreenColumns ? columns : ScreenColumns;
    for (int y = 0; y < ScreenRows; ++y) {
        for (int x = 0; x < width; ++x) {
            painter.colours(screen.cells[y][x][1]);
            painter.glyph(screen.cells[y][x][0]);
        }
        // Attributes off before the line ends, so that a scroll does not paint the new line.
        if (shown.lineDrawing) out += capabilities.lineDrawingOff;
        out += capabilities.plain;
        shown = TerminalPicture{};
        if (y < ScreenRows - 1) out += "\r\n";
    }
    out += '\r';
    int up = ScreenRows - screen.cursorRow, right = screen.cursorColumn - 1;
    if (up > 0) out += format(capabilities.upBy, up);
    if (right > 0) out += format(capabilities.rightBy, right);
}

}  // namespace platform
