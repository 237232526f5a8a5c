#pragma once

#include <string>

// DOSBox's private folder in the temporary directory ($TMPDIR, else /tmp), named
// "korbot-dosbox-PID-XXXXXX" after the process that made it. A signal that can be caught takes
// the folder with it; after a SIGKILL or a crash the next start removes it, since its process
// no longer runs.

namespace platform {

// A fresh folder only we can enter; empty when none could be made.
std::string makePrivateDirectory();

// Removes every folder of ours left by a process that no longer runs, with what it holds (a
// link in it is removed itself, never followed). Folders of running copies stay.
void removeDeadPrivateDirectories();

}  // namespace platform
