#pragma once

// --help and --version, as every program of ours takes them.

namespace common {

// Answers a first argument of -h or --help with `usage` and one of -V or --version with
// "<program> <version>", on standard output. The exit status: 0, or 1 with a message on standard
// error when the output could not be written (closed or full); -1 when the first argument is
// neither and the program goes on.
int answerStandardOption(int argc, const char* const* argv, const char* program, const char* usage);

// The version of the CMake project, e.g. "3.0.0".
const char* projectVersion();

}  // namespace common
