// korbot-grpunpak GROUPFILE NAME...: the game's group file extractor for Linux game directories.

#include "unpack.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: korbot-grpunpak GROUPFILE NAME...\n"
                     "Writes the members of GROUPFILE whose names match NAME (wildcards * and ?,\n"
                     "any letter case) into the current directory, e.g. korbot-grpunpak DUKE3D.GRP *.MAP\n");
        return 2;
    }
    return grpunpak::unpackGroup(argv[1], std::vector<std::string>(argv + 2, argv + argc), stderr);
}
