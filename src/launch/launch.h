#pragma once

namespace launch {

// Starts the game (local) or its communication launcher, with their setup files. A failure
// (memory, a setup file not written whole, a program that could not start) is shown here; the
// caller cleans up as after a game either way.
void launchGame();

// The fake dial-up before a local game.
void runModemJoke();
void typeOutText(const char* text, int mode);

}  // namespace launch
