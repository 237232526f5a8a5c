#pragma once

#include <string>

// The program's console: the terminal on standard input and output, in raw mode on the
// alternate screen (a cleared screen where the terminal has none), with the cells drawn by the
// renderer in what the terminal's terminfo entry and the locale allow. The terminal is put back
// (cooked mode, main screen, visible cursor, default colours) on every way out: closeTerminal, exit,
// Ctrl-C, SIGTERM, SIGHUP, SIGQUIT and the crash signals; during a launch the first four wait
// for its clean-up (platform/signals/launch_guard.h). Ctrl-Z suspends with the terminal put
// back; on resuming the screen is drawn again. A terminal smaller than 80 x 25 shows a request
// to enlarge it, and keys typed meanwhile are dropped until it is large enough.

namespace platform {

// Makes the terminal the console. False, with a message for standard error in `error`, when
// standard input or output is not a terminal, or TERM names no terminal that can show the screen.
bool openTerminal(std::string& error);

// Puts the terminal back. With keepScreen the console's cells are then written onto the main
// screen as 25 lines and the cursor placed where the console cursor is, so that the last
// picture stays on the terminal after the program has ended.
void closeTerminal(bool keepScreen);

// Hands the terminal to a child process and takes it back. The child gets the cooked mode, the
// cursor, plain colours and the program's own screen with everything drawn so far, so that its
// output never lands on the user's screen; keys typed before it starts are thrown away. Taken
// back: raw mode, everything drawn anew at the next flush. Nothing happens while the terminal
// is not the console.
void releaseTerminal();
void reclaimTerminal();

}  // namespace platform
