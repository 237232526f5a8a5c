/*
 * Matches only the first argument, prints the usage or a version line through one helper, and
 * hands that helper's result back as the exit status.
 */
#include "common/standard_options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace common {

namespace {

int printText(const char* program, const std::string& text) {
    // A stale errno would name the wrong cause; left at 0 it becomes EIO below.
    errno = 0;
    std::fputs(text.c_str(), stdout);
    // Buffered text may meet a full or closed output only at the flush.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program,
                 std::strerror(errno != 0 ? errno : EIO));
    return 1;
}

}  // namespace

int answerStandardOption(int argc, const char* const* argv, const char* program, const char* usage) {
    if (argc < 2) return -1;
    const std::string first = argv[1];
    if (first == "-h" || first == "--help") return printText(program, usage);
    if (first == "-V" || first == "--version") {
        return printText(program, std::string(program) + " " + projectVersion() + "\n");
    }
    return -1;
}

const char* projectVersion() { return KORBOT_VERSION; }

}  // namespace common
