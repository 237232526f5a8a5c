#pragma once

namespace launch {

// Starts the game (local) or its communication launcher, with their setup files. A failure
// (memory, a setup file not written whole, a program that could not start) is shown here; the
// caller cleans up as after a game either way.
void launchGame();

// Dialing through DOSBox needs the other computer's address as the phone number. False, once
// the error box has said so, when a modem or serial game would dial anything else.
bool phoneNumberDialable();

// The fake dial-up before a local game.
void runModemJoke();
void typeOutText(const char* text, int mode);

}  // namespace launch
