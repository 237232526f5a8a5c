#pragma once

#include "platform/processes/dosbox_config.h"

#include <string>
#include <vector>

// DOS programs run in DOSBox: `dosbox -conf USER -conf OURS`, both files in a private temporary
// directory. USER is the user's ~/.dosbox/dosbox-*.conf without its [autoexec], so their display,
// sound, cycles, serial and IPX settings hold; OURS mounts a link to the current directory, made
// in the private directory, as C:, runs the command line and writes a status file on a private
// D:. DOSBox reads ~/.dosbox only without
// -conf, and with -conf it writes nothing there, so HOME stays the user's own: a private HOME
// would also hide their X authority and sound server from it.

namespace platform {

// The dosbox program on PATH, looked up as execvp would, without a shell. Empty when missing.
std::string findDosbox();
bool dosboxAvailable();

// True when `program` in the current directory is a DOS program and dosbox is not on PATH:
// it could not be run, and nothing should be prepared for it.
bool dosboxMissingFor(const char* program);

// True when DOSBox would have no display: neither DISPLAY nor WAYLAND_DISPLAY is set, and the
// user has not chosen SDL_VIDEODRIVER (dummy, to run it unseen on purpose). Debian's DOSBox then
// draws its screen as letters into its log, and the game would run unseen.
bool dosboxDisplayMissing();

// The user's own DOSBox configuration in `home`: of several ~/.dosbox/dosbox-*.conf (one per
// DOSBox version) the one changed last. Empty when there is none.
std::string userDosboxConfiguration(const char* home);

// True when `program` in the current directory is a DOS program: it runs in DOSBox.
bool runsInDosbox(const char* program);

// The ipxnet commands of the user's own DOSBox configuration, which open the IPX tunnel.
std::vector<std::string> userIpxnetCommands();

// Runs the DOS `program` of the current directory with `arguments` (see dosCommandLine) in
// DOSBox, linked to other computers as `link` says, and waits for it. DOSBox always exits with
// 0, so the result is whether the DOS program ran: false when the line is refused, DOSBox is
// missing or did not get as far as the program. The terminal is the caller's to hand over.
bool runDosProgram(const char* program, const std::vector<std::string>& arguments, const DosboxLink& link = {});

}  // namespace platform
