#pragma once

#include <cstdio>

namespace generate {

// The length of an open file in bytes, found by a seek to its end; the file is left at its
// start. 0 when the file cannot be measured.
long fileLength(FILE* file);

}  // namespace generate
