#pragma once

#include <string>
#include <vector>

// Small maps in the game's version-7 format: one room with its player starts, a few weapons and
// monsters, so that the setup program has starts to put bots on and monsters to remove.
namespace demo {

struct NamedMap {
    std::string name;
    std::string bytes;
};

// The 41 standard levels, E1L1.MAP to E4L11.MAP, as DUKE3D.GRP holds them (E4L1 with a
// small-letter extension, as some group files have it).
std::vector<NamedMap> standardMaps();

// The user maps beside the game: ARENA.MAP and TWINS.MAP.
std::vector<NamedMap> userMaps();

}  // namespace demo
