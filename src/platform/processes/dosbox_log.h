#pragma once

#include <string>

// DOSBox talks on its console (its version, sound devices it cannot open, the batch lines it
// runs). That goes to a log of its own instead of over the program's screen:
// $XDG_STATE_HOME/korbot-setup/dosbox.log, or ~/.local/state/korbot-setup/dosbox.log, replaced
// on every run.

namespace platform {

// The log's path for these values of XDG_STATE_HOME and HOME; a value that is not an absolute
// path is ignored, as the XDG rules say. Empty when neither names a place.
std::string dosboxLogPath(const char* stateHome, const char* home);

// Opens the log afresh for writing, closed on exec, making its folders (private to the user)
// as needed; /dev/null when it cannot be made. -1 only when not even that opens.
int openDosboxLog();

// True when the last run's log says that an `ipxnet connect` reached no server. DOSBox 0.74-3
// puts its "IPX Tunneling Client failed to connect to server at ..." on the DOS screen only;
// its log says why: the server did not answer in time, or its name did not resolve.
bool dosboxLogShowsIpxConnectFailure();

}  // namespace platform
