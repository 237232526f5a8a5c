#pragma once

#include "platform/terminal/vga_palette.h"

#include <cstdint>

// A cell's colour as the terminal holds it: one of the 256 palette entries, an RGB value, or the
// terminal's default. The program speaks VGA colours, so tests compare in VGA numbers.
namespace e2e {

struct TerminalColour {
    enum class Kind { Default, Indexed, Rgb };
    Kind kind = Kind::Default;
    int index = 0;  // palette entry when Indexed
    uint8_t red = 0, green = 0, blue = 0;  // when Rgb
    bool operator==(const TerminalColour&) const = default;
};

using Rgb = platform::Rgb;

// The sixteen VGA text colours, by VGA number (0 black, 1 blue, ... 15 white).
Rgb vgaRgb(int vgaColour);

// The RGB a terminal shows for palette entry 0-255 (the xterm cube and grey ramp above 15).
Rgb paletteRgb(int index);

// The VGA number a cell colour stands for: palette entries 0-15 map from the ANSI order
// (red before blue) to the VGA order; cube entries and RGB values go to the nearest VGA
// colour. The default colours count as light grey on black, as on a PC.
int vgaForeground(const TerminalColour& colour);
int vgaBackground(const TerminalColour& colour);

}  // namespace e2e
