#pragma once

namespace platform {

// Whether a new file can be made in the current directory: one is created and deleted again,
// since permissions alone do not tell (a read-only mount, a rule of the file system). Where the
// file system can, the file never has a name; else it has a fixed one, so that a kill in between
// leaves nothing the next start does not know.
bool currentDirectoryWritable();

// Removes what a probe stopped by a kill left in the current directory.
void removeProbeLeftovers();

}  // namespace platform
