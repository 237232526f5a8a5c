/*
 * Translates between terminal colours, RGB values and VGA colour numbers. The two file-local
 * helpers do the work: one settles what form a colour has, the other searches the VGA palette for
 * the closest match.
 */
#include "e2e/terminal_colour.h"

#include <array>
#include <cstddef>
#include <limits>

namespace e2e {
namespace {

using platform::VgaPalette;

// SGR colour n (30 + n) is red at 1 and blue at 4; VGA has them the other way round.
constexpr std::array<int, 8> AnsiToVga = {0, 4, 2, 6, 1, 5, 3, 7};

// Takes the smallest squared distance over red, green and blue. The strict comparison keeps the
// lower VGA number on a tie.
int nearestVga(Rgb rgb) {
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (int colour = 0; colour < 16; ++colour) {
        const Rgb& entry = VgaPalette[static_cast<size_t>(colour)];
        long dr = rgb.red - entry.red, dg = rgb.green - entry.green, db = rgb.blue - entry.blue;
        long distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = colour;
        }
    }
    return best;
}

int vgaOf(const TerminalColour& colour, int defaultColour) {
    switch (colour.kind) {
    case TerminalColour::Kind::Default:
        return defaultColour;
    case TerminalColour::Kind::Rgb:
        return nearestVga({colour.red, colour.green, colour.blue});
    case TerminalColour::Kind::Indexed:
        // Red's entry 9 is 9 % 8 = 1, which maps to 4, plus 8 for the bright half: VGA 12.
        if (colour.index < 16) return AnsiToVga[static_cast<size_t>(colour.index % 8)] + (colour.index >= 8 ? 8 : 0);
        return nearestVga(paletteRgb(colour.index));
    }
    return defaultColour;
}

}  // namespace

// The mask keeps the low four bits, so 17 reads entry 1.
Rgb vgaRgb(int vgaColour) { return VgaPalette[static_cast<size_t>(vgaColour & 15)]; }

Rgb paletteRgb(int index) {
    if (index < 16) {
        int vga = AnsiToVga[static_cast<size_t>(index % 8)] + (index >= 8 ? 8 : 0);
        return VgaPalette[static_cast<size_t>(vga)];
    }
    return platform::cubeRgb(index);
}

int vgaForeground(const TerminalColour& colour) { return vgaOf(colour, 7); }
int vgaBackground(const TerminalColour& colour) { return vgaOf(colour, 0); }

}  // namespace e2e
