#pragma once

namespace platform {

// Whether a new file can be made in the current directory: one is created and deleted again,
// since permissions alone do not tell (a read-only mount, a rule of the file system).
bool currentDirectoryWritable();

}  // namespace platform
