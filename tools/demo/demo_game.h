#pragma once

#include <filesystem>
#include <string>

// A game directory made entirely of our own files, in which every path of the setup program can
// be tried without the game: standard maps in DUKE3D.GRP, user maps, a control file template,
// the game's and the launcher's setup files, and stand-ins for the programs it starts.
namespace demo {

struct DemoTools {
    std::filesystem::path groupExtractor;   // korbot-grpunpak, linked as GRPUNPAK.EXE
    std::filesystem::path botLister;        // korbot-mapbots, called by the stand-ins
    std::filesystem::path controlTemplate;  // our KOR-BOT.CTP
};

// The file the stand-ins append their reports to, in the game directory.
inline constexpr const char* StandInLog = "STAND-IN.LOG";

// Creates the directory, or refreshes the files it owns in it; KOR-BOT.SET and anything else
// the user made there are left alone. A directory that holds files but no game stand-in (a real
// game directory, say) is not touched. False with a message when the directory is refused or a
// file cannot be written.
bool createDemoGame(const std::filesystem::path& directory, const DemoTools& tools, std::string& error);

}  // namespace demo
