#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// How an outside program's file can be started: directly, through DOSBox, or not at all.
enum class ProgramKind { Native, Dos, Refused };

// The largest COM image DOS loads: a 64 KiB segment less the PSP and a little stack.
constexpr std::uint64_t ComImageLimit = 65280;

// Decides by the file's first bytes. `leading` holds them, far enough to reach the signature
// that the offset at 0x3C of an MZ header points to, when that lies inside the file;
// `fileSize` is the size of the whole file.
ProgramKind programKind(std::string_view leading, std::uint64_t fileSize);

// The same for a file on disk. Refused when it cannot be read.
ProgramKind programKindOfFile(const char* path);

}  // namespace platform
