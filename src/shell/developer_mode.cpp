/*
 * Looks at argv[1] alone; a lone "-" fails at its terminator.
 */
#include "shell/developer_mode.h"

namespace shell {

bool developerModeFromArguments(int argc, const char* const* argv) {
    if (argc < 2) return false;
    const char* first = argv[1];
    return first[0] == '-' && (first[1] == 'D' || first[1] == 'd');
}

}  // namespace shell
