#pragma once

// One copy of the program per game directory: an exclusive lock on the directory itself, held
// from start to end. The descriptor that holds it is inherited by every program the launch
// runs (GRPUNPAK.EXE, the game, DOSBox), so a game that outlives a killed korbot-setup still
// keeps a second copy away from its files. The kernel drops the lock when the last holder ends:
// no lock is ever left behind, and nothing is written to take it.

namespace platform {

enum class DirectoryLock {
    Held,
    Busy,         // another copy of the program, or a game it started, holds it
    Unsupported,  // the file system keeps no such locks (some network file systems): none taken
};

// Locks the current directory for the rest of the process's life and its children's.
DirectoryLock lockCurrentDirectory();

}  // namespace platform
