#pragma once

// The game's standard levels E1L1.MAP to E4L11.MAP, always visited in this order.

namespace generate {

inline constexpr int StandardMapCount = 41;

// index 0 to 40
const char* standardMapName(int index);

}  // namespace generate
