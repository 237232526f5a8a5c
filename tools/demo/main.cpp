// korbot-demo [DIRECTORY]: creates or refreshes a demo game directory for korbot-setup.

#include "demo_game.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: korbot-demo [DIRECTORY]\n");
        return 2;
    }
    std::filesystem::path directory = argc == 2 ? argv[1] : "demo-game";
    // The helpers are built beside this program.
    std::error_code failed;
    std::filesystem::path programs = std::filesystem::read_symlink("/proc/self/exe", failed).parent_path();
    if (failed) {
        std::fprintf(stderr, "korbot-demo: cannot find its own folder: %s\n", failed.message().c_str());
        return 1;
    }
    demo::DemoTools tools{programs / "korbot-grpunpak", programs / "korbot-mapbots", KORBOT_DEMO_TEMPLATE};
    std::string error;
    if (!demo::createDemoGame(directory, tools, error)) {
        std::fprintf(stderr, "korbot-demo: %s\n", error.c_str());
        return 1;
    }
    std::printf("Demo game directory ready: %s\n", std::filesystem::absolute(directory).c_str());
    return 0;
}
