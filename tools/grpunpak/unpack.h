#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace grpunpak {

// True when `name` matches the DOS wildcard `pattern` ('*' any run, '?' one character),
// letters compared without regard to case.
bool matchesPattern(const char* pattern, const char* name);

// Writes every member of the group file whose name matches one of the patterns into the current
// directory, each file whole or not at all. A file that is already there, in any letter case, is
// kept. Messages go to `errors`. The exit status: 0 every
// pattern matched and every match was written, 1 otherwise, 2 a wrong command line.
int unpackGroup(const char* groupPath, const std::vector<std::string>& patterns, std::FILE* errors);

}  // namespace grpunpak
