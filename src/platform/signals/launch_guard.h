#pragma once

// A launch must not die halfway: from the first file it writes until its clean-up is done,
// SIGINT, SIGTERM, SIGHUP and SIGQUIT only note that the user wants out. A program running
// meanwhile gets the signal passed on and is waited for, no further program starts, and a wait
// for a key or a delay ends at once. The launch's own flow then cleans up and ends the program
// by the signal it noted. A second signal changes nothing.

namespace platform {

// What a key wait gives once the launch is interrupted.
inline constexpr int InterruptedKey = 27;

void guardLaunch();
// Back to the usual handling; the signal noted while guarded, 0 when none came.
int releaseLaunch();
bool launchGuarded();
// The first signal noted since guardLaunch, 0 when none came (or no launch is guarded).
int launchInterruption();

// Ends the program as that signal would have, with the terminal put back first.
[[noreturn]] void endBySignal(int signal);

// How the terminal is put back before the program ends by a signal: the terminal registers it
// when it becomes the console. It is called from signal handlers, so it must be
// async-signal-safe.
void registerTerminalRestore(void (*restore)());

// For the signal handlers (async-signal-safe). True when a launch is guarded: the signal is
// noted, and passed on to the running program unless the terminal already sent it to it (a
// key typed there reaches the whole foreground group).
bool noteLaunchSignal(int signal, bool sentByTerminal);
// The program a launch runs now, to pass signals on to; 0 when none runs. A program that
// started just as a signal came gets it too.
void setLaunchChild(int pid);

}  // namespace platform
