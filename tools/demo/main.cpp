// korbot-demo [DIRECTORY]: creates or refreshes a demo game directory for korbot-setup.

#include "common/standard_options.h"
#include "demo_game.h"

#include <cstdio>
#include <filesystem>

namespace {

constexpr const char* Usage =
    "Usage: korbot-demo [DIRECTORY]\n"
    "       korbot-demo -h | --help | -V | --version\n"
    "Creates or refreshes a demo game directory for korbot-setup, made of our own\n"
    "files (default: demo-game). A refresh keeps the KOR-BOT.SET in it. A directory\n"
    "that holds other files but no demo (a real game, say) is left as it is.\n";

}  // namespace

int main(int argc, char** argv) {
    if (int status = common::answerStandardOption(argc, argv, "korbot-demo", Usage); status >= 0) return status;
    // A name starting with "-" is a mistyped option far more often than a directory.
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fputs(Usage, stderr);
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
    const std::filesystem::path shown = std::filesystem::absolute(directory, failed);
    std::printf("Demo game directory ready: %s\n", (failed ? directory : shown).c_str());
    return 0;
}
