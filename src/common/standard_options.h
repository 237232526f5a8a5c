#pragma once

#include <cstdio>

// --help and --version, as every program of ours takes them.

namespace common {

enum class StandardOption { None, Help, Version };

// What the first argument asks for: -h or --help, -V or --version, or neither.
StandardOption standardOption(int argc, const char* const* argv);

// "<program> <version>" and a line feed, on standard output.
int printVersion(const char* program);

// Writes `text` to standard output. 0, or 1 with a message on standard error when it could not
// be written (a closed or full output), the exit status for --help and --version.
int printText(const char* program, const char* text);

// The version of the project, "3.0.0".
const char* projectVersion();

}  // namespace common
