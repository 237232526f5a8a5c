#pragma once

#include <filesystem>
#include <string>

// Shell scripts that stand in for the game and its communication launcher: each reports how it
// was started and what it found, on the terminal and appended to the stand-in log, then waits
// for a key as a game would before handing the terminal back.
namespace demo {

std::string gameStandIn(const std::filesystem::path& botLister);
std::string launcherStandIn(const std::filesystem::path& botLister);

// True when the bytes are those of a game stand-in: the DUKE3D.EXE of a demo directory.
bool isGameStandIn(const std::string& bytes);

// The game's configuration file with its "Comm Setup" section, and the launcher's setup file.
std::string gameConfiguration();
std::string launcherSetup();

}  // namespace demo
