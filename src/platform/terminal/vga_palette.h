#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

struct Rgb {
    uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};

// The VGA's sixteen text colours as its default DAC holds them, by VGA number (0 black, 1 blue,
// ... 15 white).
inline constexpr std::array<Rgb, 16> VgaPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// Entry 16-255 of a 256-colour terminal's palette: the 6 x 6 x 6 cube and then the grey ramp,
// the same on every terminal that has them.
constexpr Rgb cubeRgb(int index) {
    constexpr std::array<uint8_t, 6> Levels = {0, 95, 135, 175, 215, 255};
    if (index < 232) {
        int cube = index - 16;
        return {Levels[static_cast<std::size_t>(cube / 36)], Levels[static_cast<std::size_t>(cube / 6 % 6)],
                Levels[static_cast<std::size_t>(cube % 6)]};
    }
    auto grey = static_cast<uint8_t>(8 + 10 * (index - 232));
    return {grey, grey, grey};
}

}  // namespace platform
