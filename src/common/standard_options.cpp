#include "common/standard_options.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace common {

StandardOption standardOption(int argc, const char* const* argv) {
    if (argc < 2) return StandardOption::None;
    const std::string first = argv[1];
    if (first == "-h" || first == "--help") return StandardOption::Help;
    if (first == "-V" || first == "--version") return StandardOption::Version;
    return StandardOption::None;
}

int printText(const char* program, const char* text) {
    errno = 0;
    std::fputs(text, stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program,
                 std::strerror(errno != 0 ? errno : EIO));
    return 1;
}

int printVersion(const char* program) {
    const std::string line = std::string(program) + " " + projectVersion() + "\n";
    return printText(program, line.c_str());
}

const char* projectVersion() { return KORBOT_VERSION; }

}  // namespace common
