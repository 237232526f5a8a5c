/*
 * Fills a directory with generated maps, group files, setup files and scripts. createDemoGame
 * first makes sure that the directory is empty or already a demo, then reads the template, and
 * only after both starts to write files there. The steps run in order and end at the first
 * failure, whose message is left in error. A refresh takes the same path as a first run: files are
 * truncated and written anew, and the link is replaced.
 */
#include "demo_game.h"

#include "demo_maps.h"
#include "group_file.h"
#include "stand_ins.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace demo {
namespace {

namespace fs = std::filesystem;

bool writeFile(const fs::path& path, const std::string& bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a disk that fills up on the last bytes is noticed by the test
    // below. A failed open ends there too, as the stream is already in a failed state.
    out.close();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool writeScript(const fs::path& path, const std::string& text, std::string& error) {
    if (!writeFile(path, text, error)) return false;
    std::error_code failed;
    // With add, the read and write bits stay as they are; the default would replace them and leave
    // execute bits alone.
    fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, failed);
    if (failed) error = "cannot make " + path.string() + " executable: " + failed.message();
    return !failed;
}

bool linkProgram(const fs::path& link, const fs::path& target, std::string& error) {
    std::error_code failed;
    // create_symlink fails on a name that exists, so the link of an earlier run goes first. A
    // missing link is no error for remove.
    fs::remove(link, failed);
    // A relative target would be looked up from the directory of the link, not from the current
    // one, so it is made absolute.
    fs::create_symlink(fs::absolute(target), link, failed);
    if (failed) error = "cannot link " + link.string() + " to " + target.string() + ": " + failed.message();
    return !failed;
}

bool readWhole(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The add-on's own group file: the game only needs to find it; ours carries a note instead of
// the add-on's art and sounds.
std::vector<group_file::Member> addOnGroup() {
    return {{"KOR-BOT.TXT",
             "KOR-BOT demo group file, made by korbot-demo.\r\n"
             "The real KOR-BOT.GRP comes with the add-on.\r\n"}};
}

// A refresh rewrites the game, its group file and its setup files: only where they are the demo's
// own, never over a real game.
bool mayWriteInto(const fs::path& directory) {
    std::error_code failed;
    if (fs::is_empty(directory, failed) && !failed) return true;
    std::string program;
    // Only the opening bytes of DUKE3D.EXE are compared, so a demo whose script was made with
    // another lister path is still recognised.
    return readWhole(directory / "DUKE3D.EXE", program) && isGameStandIn(program);
}

}  // namespace

bool createDemoGame(const fs::path& directory, const DemoTools& tools, std::string& error) {
    std::error_code failed;
    // A directory that exists already is no error here, so the code is tested and not the return
    // value, which is false in that case.
    fs::create_directories(directory, failed);
    if (failed) {
        error = "cannot create " + directory.string() + ": " + failed.message();
        return false;
    }
    if (!mayWriteInto(directory)) {
        error = directory.string() + " holds files but no DUKE3D.EXE of korbot-demo, so it is left as it is "
                "(name a new or empty directory)";
        return false;
    }
    std::string controlTemplate;
    if (!readWhole(tools.controlTemplate, controlTemplate)) {
        error = "cannot read the control file template " + tools.controlTemplate.string();
        return false;
    }

    // The stand-in first: a directory left half made is still known as a demo's.
    if (!writeScript(directory / "DUKE3D.EXE", gameStandIn(tools.botLister), error)) return false;
    std::vector<group_file::Member> levels;
    // The temporary vector lives until the loop ends, so the map bytes can be moved out of it
    // instead of copied.
    for (NamedMap& map : standardMaps()) levels.push_back({map.name, std::move(map.bytes)});
    if (!group_file::writeGroup((directory / "DUKE3D.GRP").string(), levels)) {
        error = "cannot write " + (directory / "DUKE3D.GRP").string();
        return false;
    }
    if (!group_file::writeGroup((directory / "KOR-BOT.GRP").string(), addOnGroup())) {
        error = "cannot write " + (directory / "KOR-BOT.GRP").string();
        return false;
    }
    for (const NamedMap& map : userMaps()) {
        if (!writeFile(directory / map.name, map.bytes, error)) return false;
    }
    // The chain stops at the first false, so error describes the file that failed and nothing
    // later overwrites it.
    return writeFile(directory / "KOR-BOT.CTP", controlTemplate, error) &&
           writeFile(directory / "DUKE3D.CFG", gameConfiguration(), error) &&
           writeFile(directory / "COMMIT.DAT", launcherSetup(), error) &&
           writeScript(directory / "COMMIT.EXE", launcherStandIn(tools.botLister), error) &&
           linkProgram(directory / "GRPUNPAK.EXE", tools.groupExtractor, error);
}

}  // namespace demo
