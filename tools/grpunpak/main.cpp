// korbot-grpunpak GROUPFILE NAME...: the game's group file extractor for Linux game directories.

#include "common/standard_options.h"
#include "unpack.h"

#include <cstdio>

namespace {

// Serves both the standard options and the complaint about a wrong command line.
constexpr const char* Usage =
    "Usage: korbot-grpunpak GROUPFILE NAME...\n"
    "       korbot-grpunpak -h | --help | -V | --version\n"
    "Writes the members of GROUPFILE whose names match NAME (wildcards * and ?,\n"
    "any letter case) into the current directory,\n"
    "e.g. korbot-grpunpak DUKE3D.GRP '*.MAP'\n";

}  // namespace

int main(int argc, char** argv) {
    // Comes before the count check, since --help alone has too few arguments for it. A negative
    // status means that no standard option was answered.
    if (int status = common::answerStandardOption(argc, argv, "korbot-grpunpak", Usage); status >= 0) return status;
    if (argc < 3 || argv[1][0] == '-') {
        std::fputs(Usage, stderr);
        return 2;
    }
    return grpunpak::unpackGroup(argv[1], std::vector<std::string>(argv + 2, argv + argc), stderr);
}
