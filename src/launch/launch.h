#pragma once

namespace launch {

// Starts the game (local) or its communication launcher, with their setup files.
void launchGame();

// The fake dial-up before a local game.
void runModemJoke();
void typeOutText(const char* text, int mode);

}  // namespace launch
